#pragma once
// The words of the export's Save-As dialog in each language the page offers.
#include <string_view>

namespace zelk {

struct ExportDialogTexts {
    std::string_view title;
    std::string_view pdf_files;   // the filters' names, each with its pattern in brackets
    std::string_view html_files;
    std::string_view text_files;
    std::string_view all_files;
};

// The texts for the page's language code ("en", "zh-CN", ...); the Chinese ones for a
// code the page does not offer, or none.
const ExportDialogTexts& export_dialog_texts(std::string_view language);

}  // namespace zelk
