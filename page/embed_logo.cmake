# Writes the logo into a C++ source as LOGO_PNG, so the program serves it even when the
# storage directory holds none. Inputs: LOGO, OUT_CPP.
file(READ "${LOGO}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUT_CPP}" "#include \"page/logo_png.h\"\nnamespace zelk {\nnamespace {\nconstexpr char logo_bytes[] = {${bytes}};\n}\nconst std::string_view LOGO_PNG(logo_bytes, sizeof logo_bytes);\n}\n")
