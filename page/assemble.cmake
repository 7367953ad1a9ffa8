# Builds the one self-contained page from page/index.html: every marker of the form
#   <!-- @include RELATIVE/PATH -->
# is replaced by that file's content. The result is written as a C++ source that
# defines HTML_TEMPLATE, and as a plain HTML copy for inspection and tests.
# Inputs: PAGE_DIR, OUT_CPP, OUT_HTML.
# The page carries markdown-it, the highlighter and its grammars, and every text in ten
# languages; the limit catches a library inlined by mistake, not growth by what it carries.
set(page_size_limit 589824)
set(placeholders SUMMARY_ENCODED SESSION_ID STANDBY_MODE WS_PORT SERVER_DEFAULTS)

file(READ "${PAGE_DIR}/index.html" page)
string(REGEX MATCHALL "<!-- @include [^ ]+ -->" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- @include ([^ ]+) -->" "\\1" rel "${marker}")
  if(NOT EXISTS "${PAGE_DIR}/${rel}")
    if(rel MATCHES "^node_modules/")
      message(FATAL_ERROR "page: ${rel} is missing; install the page's build dependencies with `npm ci` in page/")
    endif()
    message(FATAL_ERROR "page: included file ${rel} does not exist")
  endif()
  file(READ "${PAGE_DIR}/${rel}" content)
  if(rel MATCHES "\\.js$")
    # A library's pointer to its source map would make the browser ask for a file we do not serve.
    string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" content "${content}")
    if(rel MATCHES "^node_modules/")
      # A library module's default export becomes the value of the function index.html
      # wraps it in, so that its top-level names stay out of the page's scope.
      string(REGEX REPLACE "export ?{ ?([A-Za-z_$][A-Za-z0-9_$]*) as default ?};?" "return \\1;" content "${content}")
      # In a library the tag's name stands only inside a string or a pattern, where \x3C is
      # the same character; the browser's parser no longer sees a tag there.
      string(REGEX REPLACE "<(/?[sS][cC][rR][iI][pP][tT])" "\\\\x3C\\1" content "${content}")
    endif()
    # Script text is inlined into a script element: it must not be able to close or open one.
    string(TOLOWER "${content}" lowered)
    string(FIND "${lowered}" "</script" closes)
    string(FIND "${lowered}" "<script" opens)
    if(NOT closes EQUAL -1 OR NOT opens EQUAL -1)
      message(FATAL_ERROR "page: ${rel} contains a script tag and cannot be inlined")
    endif()
  endif()
  string(REPLACE "${marker}" "${content}" page "${page}")
endforeach()

string(FIND "${page}" "@include" leftover)
if(NOT leftover EQUAL -1)
  message(FATAL_ERROR "page: an include marker is left after assembly (nested includes are not supported)")
endif()
string(FIND "${page}" ")zelkpage\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "page text contains the raw-string delimiter")
endif()

# The server fills each placeholder by plain replacement, so each must stand exactly once
# and nothing else may look like one.
string(REGEX MATCHALL "{{[A-Z_]+}}" found "${page}")
list(LENGTH found found_count)
list(LENGTH placeholders expected_count)
if(NOT found_count EQUAL expected_count)
  message(FATAL_ERROR "page: expected ${expected_count} placeholders, found ${found_count}: ${found}")
endif()
foreach(name IN LISTS placeholders)
  list(FIND found "{{${name}}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page: placeholder {{${name}}} is missing")
  endif()
endforeach()

string(LENGTH "${page}" page_size)
if(page_size GREATER_EQUAL page_size_limit)
  message(FATAL_ERROR "page: ${page_size} bytes, over the limit of ${page_size_limit}")
endif()

file(WRITE "${OUT_HTML}" "${page}")
file(WRITE "${OUT_CPP}" "#include \"page/html_template.h\"\nnamespace zelk {\nconst std::string_view HTML_TEMPLATE = R\"zelkpage(${page})zelkpage\";\n}\n")
