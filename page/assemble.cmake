# Builds the one self-contained page from page/index.html: every marker of the form
#   <!-- @include RELATIVE/PATH -->
# is replaced by that file's content. The result is written as a C++ source that
# defines HTML_TEMPLATE, and as a plain HTML copy for inspection and tests.
# Inputs: PAGE_DIR, OUT_CPP, OUT_HTML.
file(READ "${PAGE_DIR}/index.html" page)
string(REGEX MATCHALL "<!-- @include [^ ]+ -->" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "<!-- @include ([^ ]+) -->" "\\1" rel "${marker}")
  file(READ "${PAGE_DIR}/${rel}" content)
  string(REPLACE "${marker}" "${content}" page "${page}")
endforeach()
string(FIND "${page}" ")zelkpage\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "page text contains the raw-string delimiter")
endif()
file(WRITE "${OUT_HTML}" "${page}")
file(WRITE "${OUT_CPP}" "#include \"page/html_template.h\"\nnamespace zelk {\nconst std::string_view HTML_TEMPLATE = R\"zelkpage(${page})zelkpage\";\n}\n")
