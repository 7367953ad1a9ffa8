#include "desktop/export_dialog_texts.h"

#include <array>
#include <utility>

namespace zelk {

const ExportDialogTexts& export_dialog_texts(std::string_view language) {
    static const std::array<std::pair<std::string_view, ExportDialogTexts>, 10> TEXTS{{
        {"zh-CN", {"导出对话", "PDF 文件 (*.pdf)", "HTML 文件 (*.html)", "文本文件 (*.txt)", "所有文件 (*.*)"}},
        {"en", {"Export conversation", "PDF files (*.pdf)", "HTML files (*.html)", "Text files (*.txt)", "All files (*.*)"}},
        {"zh-TW", {"匯出對話", "PDF 檔案 (*.pdf)", "HTML 檔案 (*.html)", "文字檔案 (*.txt)", "所有檔案 (*.*)"}},
        {"ja", {"会話をエクスポート", "PDF ファイル (*.pdf)", "HTML ファイル (*.html)", "テキスト ファイル (*.txt)",
                "すべてのファイル (*.*)"}},
        {"th", {"ส่งออกการสนทนา", "ไฟล์ PDF (*.pdf)", "ไฟล์ HTML (*.html)", "ไฟล์ข้อความ (*.txt)", "ไฟล์ทั้งหมด (*.*)"}},
        {"de", {"Unterhaltung exportieren", "PDF-Dateien (*.pdf)", "HTML-Dateien (*.html)", "Textdateien (*.txt)",
                "Alle Dateien (*.*)"}},
        {"vi", {"Xuất cuộc trò chuyện", "Tệp PDF (*.pdf)", "Tệp HTML (*.html)", "Tệp văn bản (*.txt)", "Tất cả tệp (*.*)"}},
        {"ko", {"대화 내보내기", "PDF 파일 (*.pdf)", "HTML 파일 (*.html)", "텍스트 파일 (*.txt)", "모든 파일 (*.*)"}},
        {"es", {"Exportar conversación", "Archivos PDF (*.pdf)", "Archivos HTML (*.html)", "Archivos de texto (*.txt)",
                "Todos los archivos (*.*)"}},
        {"ms", {"Eksport perbualan", "Fail PDF (*.pdf)", "Fail HTML (*.html)", "Fail teks (*.txt)", "Semua fail (*.*)"}},
    }};
    for (const auto& [code, texts] : TEXTS) {
        if (code == language) return texts;
    }
    return TEXTS.front().second;
}

}  // namespace zelk
