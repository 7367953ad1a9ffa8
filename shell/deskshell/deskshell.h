/* The desktop window library's interface, shared by the library and the program that loads
 * it at run time. Plain C on purpose: the program opens the library with dlopen only when a
 * display can be used, so neither side may depend on the other's headers or libraries. */
#ifndef ZELK_DESKSHELL_H
#define ZELK_DESKSHELL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever the table below changes shape; the loader refuses any other value. */
#define ZELK_DESKSHELL_ABI 2

/* The one symbol the loader looks up. */
#define ZELK_DESKSHELL_ENTRY "zelk_deskshell_entry"

/* What the program hands to the library. Each function may be null. */
typedef struct zelk_desk_hooks {
    void* context;
    /* Once, on the GUI thread, as soon as the GUI loop runs. */
    void (*started)(void* context);
    /* A link the user followed out of the page; the program opens it elsewhere. */
    void (*open_external)(void* context, const char* url);
} zelk_desk_hooks;

typedef struct zelk_desk_window_options {
    const char* url;         /* the page's address */
    const char* title;
    int width, height;       /* initial size */
    int min_width, min_height;
    int hidden;              /* hidden until show_window, and only made then (web view included) */
    int close_hides;         /* closing hides the window instead of ending the GUI loop; the
                                program shows it again, so the page may hide it too. Otherwise
                                the page may only minimise it, and is offered show() */
    const char* profile_dir; /* persistent web data (local storage, caches) */
    int release_hidden_ms;   /* a window hidden this long gives up its web view until it is
                                shown again; 0 keeps it */
} zelk_desk_window_options;

typedef struct zelk_deskshell {
    int abi; /* ZELK_DESKSHELL_ABI */
    /* Connects to the display; 0 when there is none to use. Call first, on the main thread. */
    int (*init)(void);
    /* Creates the one window; 0 on failure. Main thread, before run. The hooks are copied. */
    int (*create_window)(const zelk_desk_window_options* options, const zelk_desk_hooks* hooks);
    /* Runs the GUI loop on the calling thread; returns when the window is gone or after quit. */
    void (*run)(void);
    /* Any thread, never waits for the GUI: loads url (when not null or empty) with a fresh
     * time stamp, then shows, restores and briefly raises the window above the others.
     * Does nothing before the window exists. */
    void (*show_window)(const char* url);
    /* Any thread: ends the GUI loop. */
    void (*quit)(void);
} zelk_deskshell;

typedef const zelk_deskshell* (*zelk_deskshell_entry_func)(void);

#ifdef __cplusplus
}
#endif

#endif
