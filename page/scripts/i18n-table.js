// Interface texts, each row keyed by language code. `languages` is the one list of the
// page's languages, in the order the language panel shows them, with each one's own name;
// a text missing or empty in a language falls back to English.
const I18nTable = {
  languages: {
    en: 'English',
    'zh-CN': '简体中文',
    'zh-TW': '繁體中文',
    ja: '日本語',
    th: 'ภาษาไทย',
    de: 'Deutsch',
    vi: 'Tiếng Việt',
    ko: '한국어',
    es: 'Español',
    ms: 'Bahasa Melayu',
  },
  // The language of the markup and of the stored defaults, and the page's first language.
  defaultLanguage: 'zh-CN',
  texts: {
    tab_chat: { en: '◇ Chat', 'zh-CN': '◇ 聊天', 'zh-TW': '◇ 聊天', ja: '◇ チャット', th: '◇ แชท', de: '◇ Chat', vi: '◇ Trò chuyện', ko: '◇ 채팅', es: '◇ Chat', ms: '◇ Sembang' },
    tab_settings: { en: '⚙️ Settings', 'zh-CN': '⚙️ 设定', 'zh-TW': '⚙️ 設定', ja: '⚙️ 設定', th: '⚙️ การตั้งค่า', de: '⚙️ Einstellungen', vi: '⚙️ Cài đặt', ko: '⚙️ 설정', es: '⚙️ Ajustes', ms: '⚙️ Tetapan' },
    tab_about: { en: 'ℹ️ About', 'zh-CN': 'ℹ️ 关于', 'zh-TW': 'ℹ️ 關於', ja: 'ℹ️ 概要', th: 'ℹ️ เกี่ยวกับ', de: 'ℹ️ Über', vi: 'ℹ️ Giới thiệu', ko: 'ℹ️ 정보', es: 'ℹ️ Acerca de', ms: 'ℹ️ Perihal' },
    about_info_title: { en: 'ℹ️ About Corvane AI', 'zh-CN': 'ℹ️ 关于 Corvane AI', 'zh-TW': 'ℹ️ 關於 Corvane AI', ja: 'ℹ️ Corvane AI について', th: 'ℹ️ เกี่ยวกับ Corvane AI', de: 'ℹ️ Über Corvane AI', vi: 'ℹ️ Giới thiệu Corvane AI', ko: 'ℹ️ Corvane AI 정보', es: 'ℹ️ Acerca de Corvane AI', ms: 'ℹ️ Perihal Corvane AI' },
    about_description_text: {
      en:
        'Corvane AI is an intelligent Agent running in the VS Code environment. It supports free switching between mainstream models like Claude, ChatGPT, Gemini and more, with full contextual continuous conversation capabilities. Through integration with the GitHub Copilot ecosystem, users can choose the right model for their needs.\n\n' +
        'Each model switch costs only one credit. Once switched, you can continue using the current model without additional charges.\n\n' +
        'Whether it\'s AI programming, knowledge Q&A, content creation, or daily planning, Corvane AI integrates into your workflow as a persistent collaborative agent. Making model selection freer, costs more controllable, and AI closer to real-world use cases.',
      'zh-CN':
        'Corvane AI 是一个运行于 VS Code 环境中的智能 Agent。它支持在 Claude、ChatGPT、Gemini 等主流模型之间自由切换，并具备完整的上下文连续对话能力。通过接入 GitHub Copilot 生态，用户可以根据需求选择合适的模型进行使用。\n\n' +
        '每次模型切换仅消耗一次积分，切换完成即可在当前模型下持续使用，无需重复消耗。\n\n' +
        '无论是 AI 编程、知识问答、内容创作，还是日常规划，Corvane AI 都作为一个持续协作的智能体融入你的工作流程。让模型选择更自由，让成本更可控，让 AI 更贴近真实使用场景。',
      'zh-TW':
        'Corvane AI 是一個執行於 VS Code 環境中的智慧 Agent。它支援在 Claude、ChatGPT、Gemini 等主流模型之間自由切換，並具備完整的上下文連續對話能力。透過接入 GitHub Copilot 生態系，使用者可以依需求選擇合適的模型使用。\n\n' +
        '每次模型切換僅消耗一次點數，切換完成即可在目前模型下持續使用，無需重複消耗。\n\n' +
        '無論是 AI 程式設計、知識問答、內容創作，還是日常規劃，Corvane AI 都作為一個持續協作的智慧體融入你的工作流程。讓模型選擇更自由，讓成本更可控，讓 AI 更貼近真實使用情境。',
      ja:
        'Corvane AI は VS Code 環境で動作するインテリジェントな Agent です。Claude、ChatGPT、Gemini などの主要モデルを自由に切り替えることができ、文脈を保った連続的な対話に完全対応しています。GitHub Copilot エコシステムとの連携により、用途に合ったモデルを選んで利用できます。\n\n' +
        'モデルの切り替えで消費されるクレジットは 1 回分だけです。切り替えた後は、追加の消費なしで現在のモデルを使い続けられます。\n\n' +
        'AI プログラミング、ナレッジ Q&A、コンテンツ制作から日々の計画づくりまで、Corvane AI は継続的に協働するエージェントとしてあなたのワークフローに溶け込みます。モデル選びをより自由に、コストをより管理しやすく、AI をより実際の利用シーンに近づけます。',
      th:
        'Corvane AI คือ Agent อัจฉริยะที่ทำงานในสภาพแวดล้อมของ VS Code รองรับการสลับระหว่างโมเดลหลักอย่าง Claude, ChatGPT, Gemini และอื่น ๆ ได้อย่างอิสระ พร้อมความสามารถในการสนทนาต่อเนื่องโดยคงบริบทไว้ครบถ้วน ด้วยการเชื่อมต่อกับระบบนิเวศของ GitHub Copilot ผู้ใช้จึงเลือกโมเดลที่เหมาะกับความต้องการของตนได้\n\n' +
        'การสลับโมเดลแต่ละครั้งใช้เครดิตเพียงหนึ่งหน่วย เมื่อสลับแล้วคุณสามารถใช้โมเดลปัจจุบันต่อไปได้โดยไม่เสียค่าใช้จ่ายเพิ่ม\n\n' +
        'ไม่ว่าจะเป็นการเขียนโปรแกรมด้วย AI การถามตอบความรู้ การสร้างสรรค์เนื้อหา หรือการวางแผนในชีวิตประจำวัน Corvane AI จะผสานเข้ากับเวิร์กโฟลว์ของคุณในฐานะเอเจนต์ที่ทำงานร่วมกับคุณอย่างต่อเนื่อง ทำให้การเลือกโมเดลอิสระยิ่งขึ้น ควบคุมค่าใช้จ่ายได้ดีขึ้น และนำ AI เข้าใกล้การใช้งานจริงมากขึ้น',
      de:
        'Corvane AI ist ein intelligenter Agent, der in der VS-Code-Umgebung läuft. Er unterstützt den freien Wechsel zwischen gängigen Modellen wie Claude, ChatGPT, Gemini und weiteren und führt durchgehende Gespräche mit vollem Kontext. Durch die Einbindung in das GitHub-Copilot-Ökosystem können Nutzer das passende Modell für ihren Bedarf wählen.\n\n' +
        'Jeder Modellwechsel kostet nur ein Guthaben. Nach dem Wechsel können Sie das aktuelle Modell ohne weitere Kosten weiter nutzen.\n\n' +
        'Ob KI-Programmierung, Wissensfragen, Inhaltserstellung oder Tagesplanung – Corvane AI fügt sich als dauerhaft mitarbeitender Agent in Ihren Arbeitsablauf ein. Für eine freiere Modellwahl, besser planbare Kosten und eine KI, die näher an der Praxis ist.',
      vi:
        'Corvane AI là một Agent thông minh chạy trong môi trường VS Code. Nó cho phép chuyển đổi tự do giữa các mô hình phổ biến như Claude, ChatGPT, Gemini và nhiều mô hình khác, với khả năng hội thoại liên tục giữ trọn ngữ cảnh. Nhờ tích hợp với hệ sinh thái GitHub Copilot, người dùng có thể chọn mô hình phù hợp với nhu cầu của mình.\n\n' +
        'Mỗi lần chuyển mô hình chỉ tốn một tín dụng. Sau khi chuyển, bạn có thể tiếp tục dùng mô hình hiện tại mà không tốn thêm phí.\n\n' +
        'Dù là lập trình với AI, hỏi đáp kiến thức, sáng tạo nội dung hay lập kế hoạch hằng ngày, Corvane AI hòa vào quy trình làm việc của bạn như một tác tử cộng tác lâu dài. Giúp việc chọn mô hình tự do hơn, chi phí dễ kiểm soát hơn và AI gần hơn với nhu cầu thực tế.',
      ko:
        'Corvane AI는 VS Code 환경에서 실행되는 지능형 Agent입니다. Claude, ChatGPT, Gemini 등 주요 모델 사이를 자유롭게 전환할 수 있으며, 맥락을 온전히 유지하는 연속 대화 기능을 갖추고 있습니다. GitHub Copilot 생태계와의 연동을 통해 사용자는 필요에 맞는 모델을 선택해 사용할 수 있습니다.\n\n' +
        '모델을 전환할 때마다 크레딧은 한 번만 소모됩니다. 전환한 뒤에는 추가 비용 없이 현재 모델을 계속 사용할 수 있습니다.\n\n' +
        'AI 프로그래밍, 지식 Q&A, 콘텐츠 제작부터 일상 계획까지, Corvane AI는 꾸준히 협업하는 에이전트로서 여러분의 워크플로에 자연스럽게 녹아듭니다. 모델 선택은 더 자유롭게, 비용은 더 예측 가능하게, AI는 실제 사용 환경에 더 가깝게.',
      es:
        'Corvane AI es un Agent inteligente que se ejecuta en el entorno de VS Code. Permite cambiar libremente entre los principales modelos, como Claude, ChatGPT, Gemini y otros, y mantiene conversaciones continuas con todo su contexto. Gracias a su integración con el ecosistema de GitHub Copilot, los usuarios pueden elegir el modelo adecuado para sus necesidades.\n\n' +
        'Cada cambio de modelo cuesta solo un crédito. Una vez cambiado, puedes seguir usando el modelo actual sin cargos adicionales.\n\n' +
        'Ya sea programación con IA, preguntas y respuestas, creación de contenido o planificación diaria, Corvane AI se integra en tu flujo de trabajo como un agente colaborativo permanente. Para que elegir modelo sea más libre, los costes más controlables y la IA esté más cerca de los casos de uso reales.',
      ms:
        'Corvane AI ialah Agent pintar yang berjalan dalam persekitaran VS Code. Ia menyokong pertukaran bebas antara model arus perdana seperti Claude, ChatGPT, Gemini dan banyak lagi, dengan keupayaan perbualan berterusan yang mengekalkan konteks sepenuhnya. Melalui integrasi dengan ekosistem GitHub Copilot, pengguna boleh memilih model yang sesuai dengan keperluan mereka.\n\n' +
        'Setiap pertukaran model hanya menggunakan satu kredit. Selepas bertukar, anda boleh terus menggunakan model semasa tanpa caj tambahan.\n\n' +
        'Sama ada pengaturcaraan AI, soal jawab pengetahuan, penciptaan kandungan atau perancangan harian, Corvane AI menyatu dalam aliran kerja anda sebagai ejen kolaboratif yang berterusan. Menjadikan pilihan model lebih bebas, kos lebih terkawal dan AI lebih dekat dengan kegunaan sebenar.',
    },
    tab_history: { en: '📋 History', 'zh-CN': '📋 历史', 'zh-TW': '📋 歷史', ja: '📋 履歴', th: '📋 ประวัติ', de: '📋 Verlauf', vi: '📋 Lịch sử', ko: '📋 기록', es: '📋 Historial', ms: '📋 Sejarah' },
    new_chat: { en: '✏️ New Chat', 'zh-CN': '✏️ 发起新对话', 'zh-TW': '✏️ 發起新對話', ja: '✏️ 新しいチャット', th: '✏️ แชทใหม่', de: '✏️ Neuer Chat', vi: '✏️ Cuộc trò chuyện mới', ko: '✏️ 새 채팅', es: '✏️ Nuevo chat', ms: '✏️ Sembang baharu' },
    clear_history: { en: 'Clear History', 'zh-CN': '清空历史', 'zh-TW': '清空歷史', ja: '履歴を消去', th: 'ล้างประวัติ', de: 'Verlauf löschen', vi: 'Xóa lịch sử', ko: '기록 지우기', es: 'Borrar historial', ms: 'Kosongkan sejarah' },
    welcome_title: { en: 'How can I help you?', 'zh-CN': '有什么可以帮忙的？', 'zh-TW': '有什麼可以幫忙的？', ja: '何かお手伝いできることはありますか？', th: 'มีอะไรให้ช่วยไหม?', de: 'Wie kann ich helfen?', vi: 'Tôi có thể giúp gì cho bạn?', ko: '무엇을 도와드릴까요?', es: '¿En qué puedo ayudarte?', ms: 'Apa yang boleh saya bantu?' },
    ph_message: { en: 'Type a message...', 'zh-CN': '输入消息...', 'zh-TW': '輸入訊息...', ja: 'メッセージを入力...', th: 'พิมพ์ข้อความ...', de: 'Nachricht eingeben...', vi: 'Nhập tin nhắn...', ko: '메시지를 입력하세요...', es: 'Escribe un mensaje...', ms: 'Taip mesej...' },
    ph_question: { en: 'Type your question here...', 'zh-CN': '在这里输入问题...', 'zh-TW': '在這裡輸入問題...', ja: 'ここに質問を入力...', th: 'พิมพ์คำถามที่นี่...', de: 'Frage hier eingeben...', vi: 'Nhập câu hỏi tại đây...', ko: '여기에 질문을 입력하세요...', es: 'Escribe tu pregunta aquí...', ms: 'Taip soalan anda di sini...' },
    ph_history_readonly: { en: 'History (read-only)', 'zh-CN': '历史对话（只读）', 'zh-TW': '歷史對話（唯讀）', ja: '履歴（読み取り専用）', th: 'ประวัติ (อ่านอย่างเดียว)', de: 'Verlauf (schreibgeschützt)', vi: 'Lịch sử (chỉ đọc)', ko: '기록 (읽기 전용)', es: 'Historial (solo lectura)', ms: 'Sejarah (baca sahaja)' },
    btn_send: { en: 'Send (Ctrl+Enter)', 'zh-CN': '发送 (Ctrl+Enter)', 'zh-TW': '傳送 (Ctrl+Enter)', ja: '送信 (Ctrl+Enter)', th: 'ส่ง (Ctrl+Enter)', de: 'Senden (Strg+Enter)', vi: 'Gửi (Ctrl+Enter)', ko: '보내기 (Ctrl+Enter)', es: 'Enviar (Ctrl+Enter)', ms: 'Hantar (Ctrl+Enter)' },
    btn_stop: { en: 'Stop current task', 'zh-CN': '停止当前任务', 'zh-TW': '停止目前任務', ja: '現在のタスクを停止', th: 'หยุดงานปัจจุบัน', de: 'Aktuelle Aufgabe stoppen', vi: 'Dừng tác vụ hiện tại', ko: '현재 작업 중지', es: 'Detener la tarea actual', ms: 'Hentikan tugas semasa' },
    btn_attach: { en: 'Add attachment', 'zh-CN': '添加附件', 'zh-TW': '新增附件', ja: '添付ファイルを追加', th: 'เพิ่มไฟล์แนบ', de: 'Anhang hinzufügen', vi: 'Thêm tệp đính kèm', ko: '첨부 파일 추가', es: 'Añadir adjunto', ms: 'Tambah lampiran' },
    ai_report: { en: '⚡ AI Report', 'zh-CN': '⚡ AI 即时报告', 'zh-TW': '⚡ AI 即時報告', ja: '⚡ AI レポート', th: '⚡ รายงานจาก AI', de: '⚡ KI-Bericht', vi: '⚡ Báo cáo AI', ko: '⚡ AI 보고서', es: '⚡ Informe de la IA', ms: '⚡ Laporan AI' },
    auto_minimize: { en: 'Minimize after submit', 'zh-CN': '提交后最小化', 'zh-TW': '提交後最小化', ja: '送信後に最小化', th: 'ย่อหน้าต่างหลังส่ง', de: 'Nach dem Senden minimieren', vi: 'Thu nhỏ sau khi gửi', ko: '제출 후 최소화', es: 'Minimizar tras enviar', ms: 'Kecilkan selepas hantar' },
    s_interface: { en: 'Interface Settings', 'zh-CN': '介面设定', 'zh-TW': '介面設定', ja: 'インターフェース設定', th: 'การตั้งค่าอินเทอร์เฟซ', de: 'Oberfläche', vi: 'Cài đặt giao diện', ko: '인터페이스 설정', es: 'Ajustes de interfaz', ms: 'Tetapan antara muka' },
    s_notification: { en: 'Notification Settings', 'zh-CN': '通知设定', 'zh-TW': '通知設定', ja: '通知設定', th: 'การตั้งค่าการแจ้งเตือน', de: 'Benachrichtigungen', vi: 'Cài đặt thông báo', ko: '알림 설정', es: 'Ajustes de notificaciones', ms: 'Tetapan pemberitahuan' },
    s_vscode: { en: 'VS Code Settings', 'zh-CN': 'VS Code 设定', 'zh-TW': 'VS Code 設定', ja: 'VS Code 設定', th: 'การตั้งค่า VS Code', de: 'VS-Code-Einstellungen', vi: 'Cài đặt VS Code', ko: 'VS Code 설정', es: 'Ajustes de VS Code', ms: 'Tetapan VS Code' },
    s_chat_style: { en: 'Chat Style', 'zh-CN': '对话风格', 'zh-TW': '對話風格', ja: 'チャットスタイル', th: 'รูปแบบแชท', de: 'Chat-Stil', vi: 'Kiểu trò chuyện', ko: '채팅 스타일', es: 'Estilo de chat', ms: 'Gaya sembang' },
    s_chat_style_desc: { en: 'Select display style', 'zh-CN': '选择工作区的显示风格', 'zh-TW': '選擇工作區的顯示風格', ja: '表示スタイルを選択', th: 'เลือกรูปแบบการแสดงผล', de: 'Darstellungsstil wählen', vi: 'Chọn kiểu hiển thị', ko: '표시 스타일 선택', es: 'Selecciona el estilo de visualización', ms: 'Pilih gaya paparan' },
    s_theme: { en: 'Theme', 'zh-CN': '主题风格', 'zh-TW': '主題風格', ja: 'テーマ', th: 'ธีม', de: 'Design', vi: 'Chủ đề', ko: '테마', es: 'Tema', ms: 'Tema' },
    s_theme_desc: { en: 'Free theme · Auto light/dark', 'zh-CN': '自由主题 · 自动适配明暗配色', 'zh-TW': '自由主題 · 自動適配明暗配色', ja: '自由なテーマ · 明暗を自動調整', th: 'ธีมอิสระ · ปรับโทนสว่าง/มืดอัตโนมัติ', de: 'Freie Farbwahl · Hell/Dunkel automatisch', vi: 'Chủ đề tự do · Tự động sáng/tối', ko: '자유 테마 · 밝기 자동 조정', es: 'Tema libre · Claro/oscuro automático', ms: 'Tema bebas · Cerah/gelap automatik' },
    s_sound: { en: 'Sound Notification', 'zh-CN': '音效通知', 'zh-TW': '音效通知', ja: 'サウンド通知', th: 'เสียงแจ้งเตือน', de: 'Tonbenachrichtigung', vi: 'Thông báo âm thanh', ko: '소리 알림', es: 'Notificación sonora', ms: 'Pemberitahuan bunyi' },
    s_sound_desc: { en: 'Play sound on AI response', 'zh-CN': 'AI 返回时播放提示音', 'zh-TW': 'AI 回覆時播放提示音', ja: 'AI の応答時に音を鳴らす', th: 'เล่นเสียงเมื่อ AI ตอบกลับ', de: 'Ton abspielen, wenn die KI antwortet', vi: 'Phát âm thanh khi AI phản hồi', ko: 'AI 응답 시 소리 재생', es: 'Reproducir un sonido cuando responda la IA', ms: 'Mainkan bunyi apabila AI membalas' },
    s_sound_type: { en: 'Notification Sound', 'zh-CN': '提示音效', 'zh-TW': '提示音效', ja: '通知音', th: 'ประเภทเสียงแจ้งเตือน', de: 'Benachrichtigungston', vi: 'Âm báo', ko: '알림음', es: 'Sonido de notificación', ms: 'Bunyi pemberitahuan' },
    s_sound_type_desc: { en: 'Select notification sound type', 'zh-CN': '选择 AI 返回时的提示音类型', 'zh-TW': '選擇 AI 回覆時的提示音類型', ja: '通知音の種類を選択', th: 'เลือกประเภทเสียงที่เล่นเมื่อ AI ตอบกลับ', de: 'Art des Benachrichtigungstons wählen', vi: 'Chọn loại âm báo', ko: '알림음 종류 선택', es: 'Selecciona el tipo de sonido', ms: 'Pilih jenis bunyi pemberitahuan' },
    s_volume: { en: 'Sound Volume', 'zh-CN': '音效音量', 'zh-TW': '音效音量', ja: '音量', th: 'ระดับเสียง', de: 'Lautstärke', vi: 'Âm lượng', ko: '음량', es: 'Volumen', ms: 'Kelantangan' },
    s_volume_desc: { en: 'Notification volume (0-100)', 'zh-CN': '通知音效音量 (0-100)', 'zh-TW': '通知音效音量 (0-100)', ja: '通知音の音量 (0-100)', th: 'ระดับเสียงแจ้งเตือน (0-100)', de: 'Lautstärke der Benachrichtigung (0-100)', vi: 'Âm lượng thông báo (0-100)', ko: '알림 음량 (0-100)', es: 'Volumen de la notificación (0-100)', ms: 'Kelantangan pemberitahuan (0-100)' },
    s_auto_approve: { en: '⚠️ Auto-approve tool calls', 'zh-CN': '⚠️ 自动批准工具调用', 'zh-TW': '⚠️ 自動核准工具呼叫', ja: '⚠️ ツール呼び出しを自動承認', th: '⚠️ อนุมัติการเรียกใช้เครื่องมืออัตโนมัติ', de: '⚠️ Tool-Aufrufe automatisch genehmigen', vi: '⚠️ Tự động phê duyệt lệnh gọi công cụ', ko: '⚠️ 도구 호출 자동 승인', es: '⚠️ Aprobar automáticamente las llamadas a herramientas', ms: '⚠️ Luluskan panggilan alat secara automatik' },
    s_auto_approve_desc: { en: 'When enabled, all AI tool calls will be auto-approved without confirmation.', 'zh-CN': '开启后 AI 调用的所有工具（如读写文件、执行命令等）将自动批准，不再弹出确认框。', 'zh-TW': '開啟後 AI 呼叫的所有工具（如讀寫檔案、執行命令等）將自動核准，不再彈出確認框。', ja: '有効にすると、AI によるすべてのツール呼び出し（ファイルの読み書きやコマンドの実行など）が確認なしで自動承認されます。', th: 'เมื่อเปิดใช้ การเรียกใช้เครื่องมือทั้งหมดของ AI (เช่น อ่าน/เขียนไฟล์ หรือรันคำสั่ง) จะได้รับการอนุมัติอัตโนมัติโดยไม่ต้องยืนยัน', de: 'Wenn aktiviert, werden alle Tool-Aufrufe der KI ohne Rückfrage automatisch genehmigt.', vi: 'Khi bật, mọi lệnh gọi công cụ của AI sẽ được tự động phê duyệt mà không cần xác nhận.', ko: '켜면 AI의 모든 도구 호출(파일 읽기·쓰기, 명령 실행 등)이 확인 없이 자동으로 승인됩니다.', es: 'Si se activa, todas las llamadas a herramientas de la IA se aprobarán automáticamente sin confirmación.', ms: 'Apabila didayakan, semua panggilan alat oleh AI akan diluluskan secara automatik tanpa pengesahan.' },
    s_auto_approve_warn: { en: '⚠ Warning: AI can perform any action without your confirmation!', 'zh-CN': '⚠ 警告：这意味着 AI 可以在没有你确认的情况下执行任意操作！', 'zh-TW': '⚠ 警告：這意味著 AI 可以在沒有你確認的情況下執行任意操作！', ja: '⚠ 警告：AI があなたの確認なしにあらゆる操作を実行できるようになります！', th: '⚠ คำเตือน: AI จะดำเนินการใดก็ได้โดยไม่ต้องได้รับการยืนยันจากคุณ!', de: '⚠ Warnung: Die KI kann dann jede Aktion ohne Ihre Bestätigung ausführen!', vi: '⚠ Cảnh báo: AI có thể thực hiện bất kỳ thao tác nào mà không cần bạn xác nhận!', ko: '⚠ 경고: AI가 확인 없이 어떤 작업이든 수행할 수 있게 됩니다!', es: '⚠ Advertencia: ¡la IA podrá realizar cualquier acción sin tu confirmación!', ms: '⚠ Amaran: AI boleh melakukan sebarang tindakan tanpa pengesahan anda!' },
    s_trusted_only: { en: 'Only enable in fully trusted workspaces.', 'zh-CN': '请仅在你完全信任的工作区中启用此选项。', 'zh-TW': '請僅在你完全信任的工作區中啟用此選項。', ja: '完全に信頼できるワークスペースでのみ有効にしてください。', th: 'โปรดเปิดใช้เฉพาะในพื้นที่ทำงานที่คุณเชื่อถือได้อย่างสมบูรณ์เท่านั้น', de: 'Nur in vollständig vertrauenswürdigen Arbeitsbereichen aktivieren.', vi: 'Chỉ bật trong không gian làm việc hoàn toàn đáng tin cậy.', ko: '완전히 신뢰할 수 있는 작업 공간에서만 사용하세요.', es: 'Actívalo solo en espacios de trabajo de total confianza.', ms: 'Dayakan hanya dalam ruang kerja yang dipercayai sepenuhnya.' },
    confirm_auto_approve: {
      en:
        '⚠️ Enable auto-approve?\n\n' +
        'AI will automatically execute all tool calls without your confirmation.\nMake sure you understand the risks.',
      'zh-CN':
        '⚠️ 确定要开启自动批准？\n\n' +
        '开启后 AI 将可以自动执行所有工具调用，不再需要你的确认。\n请确保你了解风险。',
      'zh-TW':
        '⚠️ 確定要開啟自動核准？\n\n' +
        '開啟後 AI 將可以自動執行所有工具呼叫，不再需要你的確認。\n請確保你了解風險。',
      ja:
        '⚠️ 自動承認を有効にしますか？\n\n' +
        'AI があなたの確認なしにすべてのツール呼び出しを自動で実行します。\nリスクを理解したうえで有効にしてください。',
      th:
        '⚠️ เปิดใช้การอนุมัติอัตโนมัติหรือไม่?\n\n' +
        'AI จะเรียกใช้เครื่องมือทั้งหมดโดยอัตโนมัติโดยไม่ต้องได้รับการยืนยันจากคุณ\nโปรดตรวจสอบให้แน่ใจว่าคุณเข้าใจความเสี่ยง',
      de:
        '⚠️ Automatische Genehmigung aktivieren?\n\n' +
        'Die KI führt dann alle Tool-Aufrufe ohne Ihre Bestätigung aus.\nStellen Sie sicher, dass Sie die Risiken verstehen.',
      vi:
        '⚠️ Bật tự động phê duyệt?\n\n' +
        'AI sẽ tự động thực hiện mọi lệnh gọi công cụ mà không cần bạn xác nhận.\nHãy chắc chắn rằng bạn hiểu rõ rủi ro.',
      ko:
        '⚠️ 자동 승인을 켜시겠습니까?\n\n' +
        'AI가 확인 없이 모든 도구 호출을 자동으로 실행합니다.\n위험을 충분히 이해했는지 확인하세요.',
      es:
        '⚠️ ¿Activar la aprobación automática?\n\n' +
        'La IA ejecutará automáticamente todas las llamadas a herramientas sin tu confirmación.\nAsegúrate de entender los riesgos.',
      ms:
        '⚠️ Dayakan kelulusan automatik?\n\n' +
        'AI akan melaksanakan semua panggilan alat secara automatik tanpa pengesahan anda.\nPastikan anda memahami risikonya.',
    },
    btn_save: { en: '✅ Apply & Save', 'zh-CN': '✅ 应用并保存', 'zh-TW': '✅ 套用並儲存', ja: '✅ 適用して保存', th: '✅ ใช้และบันทึก', de: '✅ Übernehmen & speichern', vi: '✅ Áp dụng và lưu', ko: '✅ 적용 및 저장', es: '✅ Aplicar y guardar', ms: '✅ Guna & simpan' },
    theme_dark: { en: '🌙 Dark', 'zh-CN': '🌙 深色', 'zh-TW': '🌙 深色', ja: '🌙 ダーク', th: '🌙 มืด', de: '🌙 Dunkel', vi: '🌙 Tối', ko: '🌙 다크', es: '🌙 Oscuro', ms: '🌙 Gelap' },
    theme_black: { en: '⬛ Black', 'zh-CN': '⬛ 黑色', 'zh-TW': '⬛ 黑色', ja: '⬛ ブラック', th: '⬛ ดำ', de: '⬛ Schwarz', vi: '⬛ Đen', ko: '⬛ 블랙', es: '⬛ Negro', ms: '⬛ Hitam' },
    theme_light: { en: '☀️ Light', 'zh-CN': '☀️ 浅色', 'zh-TW': '☀️ 淺色', ja: '☀️ ライト', th: '☀️ สว่าง', de: '☀️ Hell', vi: '☀️ Sáng', ko: '☀️ 라이트', es: '☀️ Claro', ms: '☀️ Cerah' },
    style_classic: { en: '💻 Classic (Split)', 'zh-CN': '💻 经典 (分屏)', 'zh-TW': '💻 經典 (分割畫面)', ja: '💻 クラシック (分割)', th: '💻 คลาสสิก (แบ่งจอ)', de: '💻 Klassisch (geteilt)', vi: '💻 Cổ điển (chia đôi)', ko: '💻 클래식 (분할)', es: '💻 Clásico (dividido)', ms: '💻 Klasik (belah dua)' },
    style_chat: { en: '💬 Chat (Bubbles)', 'zh-CN': '💬 对话 (聊天气泡)', 'zh-TW': '💬 對話 (聊天氣泡)', ja: '💬 チャット (吹き出し)', th: '💬 แชท (บับเบิล)', de: '💬 Chat (Sprechblasen)', vi: '💬 Trò chuyện (bong bóng)', ko: '💬 채팅 (말풍선)', es: '💬 Chat (burbujas)', ms: '💬 Sembang (gelembung)' },
    msg_sent: { en: '✅ Message sent!', 'zh-CN': '✅ 信息已发送！', 'zh-TW': '✅ 訊息已傳送！', ja: '✅ 送信しました！', th: '✅ ส่งข้อความแล้ว!', de: '✅ Nachricht gesendet!', vi: '✅ Đã gửi tin nhắn!', ko: '✅ 메시지를 보냈습니다!', es: '✅ ¡Mensaje enviado!', ms: '✅ Mesej dihantar!' },
    msg_queued: { en: '📨 Message queued!', 'zh-CN': '📨 消息已暂存！', 'zh-TW': '📨 訊息已暫存！', ja: '📨 メッセージを一時保存しました！', th: '📨 พักข้อความไว้แล้ว!', de: '📨 Nachricht zwischengespeichert!', vi: '📨 Đã lưu tạm tin nhắn!', ko: '📨 메시지를 임시 저장했습니다!', es: '📨 ¡Mensaje en cola!', ms: '📨 Mesej disimpan sementara!' },
    msg_queued_detail: { en: 'AI will receive your message on next connection', 'zh-CN': 'AI 下次连接时将自动收到您的消息', 'zh-TW': 'AI 下次連線時將自動收到您的訊息', ja: 'AI は次回の接続時にこのメッセージを受け取ります', th: 'AI จะได้รับข้อความของคุณเมื่อเชื่อมต่อครั้งถัดไป', de: 'Die KI erhält Ihre Nachricht bei der nächsten Verbindung', vi: 'AI sẽ nhận được tin nhắn của bạn ở lần kết nối tiếp theo', ko: 'AI가 다음에 연결될 때 메시지를 받게 됩니다', es: 'La IA recibirá tu mensaje en la próxima conexión', ms: 'AI akan menerima mesej anda pada sambungan seterusnya' },
    msg_send_fail: { en: 'Send failed, please retry', 'zh-CN': '发送失败，请重试', 'zh-TW': '傳送失敗，請重試', ja: '送信に失敗しました。もう一度お試しください', th: 'ส่งไม่สำเร็จ โปรดลองอีกครั้ง', de: 'Senden fehlgeschlagen, bitte erneut versuchen', vi: 'Gửi thất bại, vui lòng thử lại', ko: '전송에 실패했습니다. 다시 시도하세요', es: 'Error al enviar, inténtalo de nuevo', ms: 'Gagal menghantar, sila cuba lagi' },
    upload_label: { en: '📎 Attachments (optional - images, PDF, Excel, ZIP, etc.)', 'zh-CN': '📎 附件 (可选 - 支持图片、PDF、表格、ZIP等)', 'zh-TW': '📎 附件 (選填 - 支援圖片、PDF、表格、ZIP 等)', ja: '📎 添付ファイル (任意 - 画像、PDF、Excel、ZIP など)', th: '📎 ไฟล์แนบ (ไม่บังคับ - รูปภาพ, PDF, Excel, ZIP ฯลฯ)', de: '📎 Anhänge (optional – Bilder, PDF, Excel, ZIP usw.)', vi: '📎 Tệp đính kèm (tùy chọn - hình ảnh, PDF, Excel, ZIP, v.v.)', ko: '📎 첨부 파일 (선택 - 이미지, PDF, Excel, ZIP 등)', es: '📎 Adjuntos (opcional: imágenes, PDF, Excel, ZIP, etc.)', ms: '📎 Lampiran (pilihan - imej, PDF, Excel, ZIP, dll.)' },
    upload_click: { en: 'Click to select', 'zh-CN': '点击选择', 'zh-TW': '點擊選擇', ja: 'クリックして選択', th: 'คลิกเพื่อเลือก', de: 'Zum Auswählen klicken', vi: 'Nhấp để chọn', ko: '클릭하여 선택', es: 'Haz clic para seleccionar', ms: 'Klik untuk memilih' },
    upload_drag: { en: 'drag & drop files', 'zh-CN': '拖拽文件', 'zh-TW': '拖曳檔案', ja: 'ファイルをドラッグ＆ドロップ', th: 'ลากและวางไฟล์', de: 'Dateien ziehen', vi: 'kéo và thả tệp', ko: '파일을 끌어다 놓기', es: 'arrastra y suelta archivos', ms: 'seret & lepas fail' },
    upload_to: { en: 'to this area', 'zh-CN': '到此区域', 'zh-TW': '到此區域', ja: 'このエリアへ', th: 'มายังพื้นที่นี้', de: 'in diesen Bereich', vi: 'vào khu vực này', ko: '이 영역으로', es: 'en esta zona', ms: 'ke kawasan ini' },
    upload_formats: { en: 'Supports images, PDF, Excel, Word, ZIP and more', 'zh-CN': '支持图片、PDF、Excel、Word、ZIP等常见文件格式', 'zh-TW': '支援圖片、PDF、Excel、Word、ZIP 等常見檔案格式', ja: '画像、PDF、Excel、Word、ZIP などの一般的な形式に対応', th: 'รองรับรูปภาพ, PDF, Excel, Word, ZIP และอื่น ๆ', de: 'Unterstützt Bilder, PDF, Excel, Word, ZIP und mehr', vi: 'Hỗ trợ hình ảnh, PDF, Excel, Word, ZIP và nhiều định dạng khác', ko: '이미지, PDF, Excel, Word, ZIP 등 일반 파일 형식 지원', es: 'Admite imágenes, PDF, Excel, Word, ZIP y más', ms: 'Menyokong imej, PDF, Excel, Word, ZIP dan banyak lagi' },
    back_to_chat: { en: '← Back to Chat', 'zh-CN': '← 返回聊天', 'zh-TW': '← 返回聊天', ja: '← チャットに戻る', th: '← กลับไปที่แชท', de: '← Zurück zum Chat', vi: '← Quay lại trò chuyện', ko: '← 채팅으로 돌아가기', es: '← Volver al chat', ms: '← Kembali ke sembang' },
    sound_ding: { en: '🔔 Ding-dong', 'zh-CN': '🔔 叮咚', 'zh-TW': '🔔 叮咚', ja: '🔔 ピンポン', th: '🔔 ติ๊งต่อง', de: '🔔 Ding-Dong', vi: '🔔 Đinh đoong', ko: '🔔 딩동', es: '🔔 Din-don', ms: '🔔 Ting-tong' },
    sound_chime: { en: '🎵 Chords', 'zh-CN': '🎵 和弦', 'zh-TW': '🎵 和弦', ja: '🎵 和音', th: '🎵 คอร์ด', de: '🎵 Akkorde', vi: '🎵 Hợp âm', ko: '🎵 화음', es: '🎵 Acordes', ms: '🎵 Kord' },
    sound_bell: { en: '🔊 Bell', 'zh-CN': '🔊 铃声', 'zh-TW': '🔊 鈴聲', ja: '🔊 ベル', th: '🔊 กระดิ่ง', de: '🔊 Glocke', vi: '🔊 Chuông', ko: '🔊 벨', es: '🔊 Campana', ms: '🔊 Loceng' },
    sound_bubble: { en: '💧 Bubble', 'zh-CN': '💧 气泡', 'zh-TW': '💧 氣泡', ja: '💧 バブル', th: '💧 ฟองอากาศ', de: '💧 Blubbern', vi: '💧 Bong bóng', ko: '💧 버블', es: '💧 Burbuja', ms: '💧 Gelembung' },
    sound_success: { en: '✅ Success', 'zh-CN': '✅ 成功', 'zh-TW': '✅ 成功', ja: '✅ 完了', th: '✅ สำเร็จ', de: '✅ Erfolg', vi: '✅ Thành công', ko: '✅ 성공', es: '✅ Éxito', ms: '✅ Berjaya' },
    sound_alert: { en: '⚡ Alert', 'zh-CN': '⚡ 警示', 'zh-TW': '⚡ 警示', ja: '⚡ アラート', th: '⚡ เตือนภัย', de: '⚡ Warnton', vi: '⚡ Cảnh báo', ko: '⚡ 경고음', es: '⚡ Alerta', ms: '⚡ Amaran' },
    btn_preview: { en: '▶ Preview', 'zh-CN': '▶ 试听', 'zh-TW': '▶ 試聽', ja: '▶ 試聴', th: '▶ ฟังตัวอย่าง', de: '▶ Anhören', vi: '▶ Nghe thử', ko: '▶ 미리 듣기', es: '▶ Escuchar', ms: '▶ Dengar' },
    msg_sent_page: { en: 'Message sent! You can close this page.', 'zh-CN': '信息已发送！您可以关闭此页面。', 'zh-TW': '訊息已傳送！您可以關閉此頁面。', ja: '送信しました！このページは閉じてかまいません。', th: 'ส่งข้อความแล้ว! คุณปิดหน้านี้ได้เลย', de: 'Nachricht gesendet! Sie können diese Seite schließen.', vi: 'Đã gửi tin nhắn! Bạn có thể đóng trang này.', ko: '메시지를 보냈습니다! 이 페이지를 닫아도 됩니다.', es: '¡Mensaje enviado! Puedes cerrar esta página.', ms: 'Mesej dihantar! Anda boleh menutup halaman ini.' },
    connected: { en: 'Connected', 'zh-CN': '已连接', 'zh-TW': '已連線', ja: '接続済み', th: 'เชื่อมต่อแล้ว', de: 'Verbunden', vi: 'Đã kết nối', ko: '연결됨', es: 'Conectado', ms: 'Disambungkan' },
    processing: { en: 'Processing', 'zh-CN': '处理中', 'zh-TW': '處理中', ja: '処理中', th: 'กำลังประมวลผล', de: 'In Bearbeitung', vi: 'Đang xử lý', ko: '처리 중', es: 'Procesando', ms: 'Sedang diproses' },
    standby: { en: 'Standby', 'zh-CN': '待命中', 'zh-TW': '待命中', ja: '待機中', th: 'สแตนด์บาย', de: 'Bereitschaft', vi: 'Đang chờ', ko: '대기 중', es: 'En espera', ms: 'Bersedia' },
    pending: { en: 'Pending', 'zh-CN': '待发送', 'zh-TW': '待傳送', ja: '送信待ち', th: 'รอส่ง', de: 'Ausstehend', vi: 'Chờ gửi', ko: '전송 대기', es: 'Pendiente', ms: 'Menunggu' },
    disconnected: { en: 'Disconnected', 'zh-CN': '未连接', 'zh-TW': '未連線', ja: '未接続', th: 'ไม่ได้เชื่อมต่อ', de: 'Getrennt', vi: 'Mất kết nối', ko: '연결 끊김', es: 'Desconectado', ms: 'Terputus' },
    fetch_note: { en: 'Note: "Fetch webpage" requires clicking Allow the first time. This is a VS Code security mechanism.', 'zh-CN': '注：「抓取网页」需首次点击 Allow 后自动记住，这是 VS Code 的安全机制。', 'zh-TW': '註：「擷取網頁」需首次點擊 Allow 後自動記住，這是 VS Code 的安全機制。', ja: '注：「Web ページの取得」は初回のみ Allow をクリックする必要があります。これは VS Code のセキュリティ機構です。', th: 'หมายเหตุ: "ดึงหน้าเว็บ" ต้องคลิก Allow ในครั้งแรก ซึ่งเป็นกลไกความปลอดภัยของ VS Code', de: 'Hinweis: „Webseite abrufen“ muss beim ersten Mal mit Allow bestätigt werden. Das ist ein Sicherheitsmechanismus von VS Code.', vi: 'Lưu ý: "Tải trang web" cần nhấp Allow ở lần đầu tiên. Đây là cơ chế bảo mật của VS Code.', ko: '참고: "웹 페이지 가져오기"는 처음에 한 번 Allow를 클릭해야 합니다. 이는 VS Code의 보안 메커니즘입니다.', es: 'Nota: "Obtener página web" requiere pulsar Allow la primera vez. Es un mecanismo de seguridad de VS Code.', ms: 'Nota: "Ambil halaman web" memerlukan klik Allow pada kali pertama. Ini ialah mekanisme keselamatan VS Code.' },
    page_title: { en: 'Corvane AI - Interactive Feedback', 'zh-CN': 'Corvane AI - 交互式反馈', 'zh-TW': 'Corvane AI - 互動式回饋', ja: 'Corvane AI - インタラクティブフィードバック', th: 'Corvane AI - ข้อเสนอแนะแบบโต้ตอบ', de: 'Corvane AI - Interaktives Feedback', vi: 'Corvane AI - Phản hồi tương tác', ko: 'Corvane AI - 대화형 피드백', es: 'Corvane AI - Comentarios interactivos', ms: 'Corvane AI - Maklum Balas Interaktif' },
    status_checking: { en: 'Checking...', 'zh-CN': '检测中...', 'zh-TW': '檢測中...', ja: '確認中...', th: 'กำลังตรวจสอบ...', de: 'Wird geprüft...', vi: 'Đang kiểm tra...', ko: '확인 중...', es: 'Comprobando...', ms: 'Sedang menyemak...' },
    status_your_turn: { en: 'Waiting for your reply', 'zh-CN': '等待您的回复', 'zh-TW': '等待您的回覆', ja: 'あなたの返信を待っています', th: 'รอคำตอบของคุณ', de: 'Wartet auf Ihre Antwort', vi: 'Đang chờ bạn trả lời', ko: '답장을 기다리는 중', es: 'Esperando tu respuesta', ms: 'Menunggu balasan anda' },
    status_agent_working: { en: 'The agent is working', 'zh-CN': 'AI 正在工作', 'zh-TW': 'AI 正在工作', ja: 'AI が作業中です', th: 'AI กำลังทำงาน', de: 'Der Agent arbeitet', vi: 'AI đang làm việc', ko: 'AI가 작업 중입니다', es: 'El agente está trabajando', ms: 'Ejen sedang bekerja' },
    status_agent_working_queued: { en: 'The agent is working · reply queued', 'zh-CN': 'AI 正在工作 · 回复已暂存', 'zh-TW': 'AI 正在工作 · 回覆已暫存', ja: 'AI が作業中 · 返信は保留中', th: 'AI กำลังทำงาน · พักคำตอบไว้แล้ว', de: 'Der Agent arbeitet · Antwort vorgemerkt', vi: 'AI đang làm việc · đã xếp hàng trả lời', ko: 'AI 작업 중 · 답장 대기 중', es: 'El agente trabaja · respuesta en cola', ms: 'Ejen sedang bekerja · balasan dalam giliran' },
    status_not_connected: { en: 'Agent not connected', 'zh-CN': 'AI 未连接', 'zh-TW': 'AI 未連線', ja: 'AI 未接続', th: 'AI ไม่ได้เชื่อมต่อ', de: 'Agent nicht verbunden', vi: 'AI chưa kết nối', ko: 'AI 연결 안 됨', es: 'Agente no conectado', ms: 'Ejen tidak bersambung' },
    status_not_connected_queued: { en: 'Agent not connected · reply queued', 'zh-CN': 'AI 未连接 · 回复已暂存', 'zh-TW': 'AI 未連線 · 回覆已暫存', ja: 'AI 未接続 · 返信は保留中', th: 'AI ไม่ได้เชื่อมต่อ · พักคำตอบไว้แล้ว', de: 'Agent nicht verbunden · Antwort vorgemerkt', vi: 'AI chưa kết nối · đã xếp hàng trả lời', ko: 'AI 연결 안 됨 · 답장 대기 중', es: 'Agente no conectado · respuesta en cola', ms: 'Ejen tidak bersambung · balasan dalam giliran' },
    status_unreachable: { en: 'Connection failed', 'zh-CN': '连接失败', 'zh-TW': '連線失敗', ja: '接続に失敗しました', th: 'การเชื่อมต่อล้มเหลว', de: 'Verbindung fehlgeschlagen', vi: 'Kết nối thất bại', ko: '연결 실패', es: 'Error de conexión', ms: 'Sambungan gagal' },
    status_wait_cancelled: { en: 'The agent stopped waiting (its client cancelled the call)', 'zh-CN': 'AI 已停止等待（客户端取消了本次调用）', 'zh-TW': 'AI 已停止等待（用戶端取消了本次呼叫）', ja: 'AI は待機をやめました（クライアントが呼び出しを取り消しました）', th: 'AI หยุดรอแล้ว (ไคลเอนต์ยกเลิกการเรียกนี้)', de: 'Der Agent wartet nicht mehr (sein Client hat den Aufruf abgebrochen)', vi: 'AI đã ngừng chờ (ứng dụng khách đã hủy lệnh gọi)', ko: 'AI가 대기를 멈췄습니다 (클라이언트가 호출을 취소함)', es: 'El agente dejó de esperar (su cliente canceló la llamada)', ms: 'Ejen berhenti menunggu (kliennya membatalkan panggilan)' },
    status_wait_cancelled_queued: { en: 'The agent stopped waiting (its client cancelled the call) · your reply goes with its next report', 'zh-CN': 'AI 已停止等待（客户端取消了本次调用） · 回复将随下一份报告送达', 'zh-TW': 'AI 已停止等待（用戶端取消了本次呼叫） · 回覆將隨下一份報告送達', ja: 'AI は待機をやめました（クライアントが呼び出しを取り消しました） · 返信は次のレポートと一緒に届きます', th: 'AI หยุดรอแล้ว (ไคลเอนต์ยกเลิกการเรียกนี้) · คำตอบของคุณจะส่งไปพร้อมรายงานฉบับถัดไป', de: 'Der Agent wartet nicht mehr (sein Client hat den Aufruf abgebrochen) · Ihre Antwort erreicht den Agenten mit seinem nächsten Bericht', vi: 'AI đã ngừng chờ (ứng dụng khách đã hủy lệnh gọi) · câu trả lời sẽ đến cùng báo cáo tiếp theo', ko: 'AI가 대기를 멈췄습니다 (클라이언트가 호출을 취소함) · 답장은 다음 보고서와 함께 전달됩니다', es: 'El agente dejó de esperar (su cliente canceló la llamada) · tu respuesta llegará con su próximo informe', ms: 'Ejen berhenti menunggu (kliennya membatalkan panggilan) · balasan anda akan sampai bersama laporan seterusnya' },
    status_wait_client_limit: { en: 'The agent will be back: its call returned before the client\'s time-out', 'zh-CN': 'AI 稍后就回来：本次调用已赶在客户端超时前返回', 'zh-TW': 'AI 稍後就回來：本次呼叫已趕在用戶端逾時前返回', ja: 'AI はすぐに戻ります：クライアントのタイムアウト前に呼び出しを返しました', th: 'AI จะกลับมา: การเรียกถูกส่งคืนก่อนไคลเอนต์หมดเวลา', de: 'Der Agent kommt wieder: Sein Aufruf endete vor dem Zeitlimit des Clients', vi: 'AI sẽ quay lại: lệnh gọi đã trả về trước khi ứng dụng khách hết thời gian chờ', ko: 'AI가 곧 돌아옵니다: 클라이언트 시간 초과 전에 호출을 반환했습니다', es: 'El agente volverá: su llamada terminó antes del tiempo límite del cliente', ms: 'Ejen akan kembali: panggilannya tamat sebelum had masa klien' },
    status_wait_client_limit_queued: { en: 'The agent will be back: its call returned before the client\'s time-out · your reply goes with its next report', 'zh-CN': 'AI 稍后就回来：本次调用已赶在客户端超时前返回 · 回复将随下一份报告送达', 'zh-TW': 'AI 稍後就回來：本次呼叫已趕在用戶端逾時前返回 · 回覆將隨下一份報告送達', ja: 'AI はすぐに戻ります：クライアントのタイムアウト前に呼び出しを返しました · 返信は次のレポートと一緒に届きます', th: 'AI จะกลับมา: การเรียกถูกส่งคืนก่อนไคลเอนต์หมดเวลา · คำตอบของคุณจะส่งไปพร้อมรายงานฉบับถัดไป', de: 'Der Agent kommt wieder: Sein Aufruf endete vor dem Zeitlimit des Clients · Ihre Antwort erreicht den Agenten mit seinem nächsten Bericht', vi: 'AI sẽ quay lại: lệnh gọi đã trả về trước khi ứng dụng khách hết thời gian chờ · câu trả lời sẽ đến cùng báo cáo tiếp theo', ko: 'AI가 곧 돌아옵니다: 클라이언트 시간 초과 전에 호출을 반환했습니다 · 답장은 다음 보고서와 함께 전달됩니다', es: 'El agente volverá: su llamada terminó antes del tiempo límite del cliente · tu respuesta llegará con su próximo informe', ms: 'Ejen akan kembali: panggilannya tamat sebelum had masa klien · balasan anda akan sampai bersama laporan seterusnya' },
    status_wait_timeout: { en: 'The wait timed out', 'zh-CN': '等待已超时', 'zh-TW': '等待已逾時', ja: '待機がタイムアウトしました', th: 'การรอหมดเวลาแล้ว', de: 'Die Wartezeit ist abgelaufen', vi: 'Đã hết thời gian chờ', ko: '대기 시간이 초과되었습니다', es: 'Se agotó el tiempo de espera', ms: 'Masa menunggu telah tamat' },
    status_wait_timeout_queued: { en: 'The wait timed out · your reply goes with its next report', 'zh-CN': '等待已超时 · 回复将随下一份报告送达', 'zh-TW': '等待已逾時 · 回覆將隨下一份報告送達', ja: '待機がタイムアウトしました · 返信は次のレポートと一緒に届きます', th: 'การรอหมดเวลาแล้ว · คำตอบของคุณจะส่งไปพร้อมรายงานฉบับถัดไป', de: 'Die Wartezeit ist abgelaufen · Ihre Antwort erreicht den Agenten mit seinem nächsten Bericht', vi: 'Đã hết thời gian chờ · câu trả lời sẽ đến cùng báo cáo tiếp theo', ko: '대기 시간이 초과되었습니다 · 답장은 다음 보고서와 함께 전달됩니다', es: 'Se agotó el tiempo de espera · tu respuesta llegará con su próximo informe', ms: 'Masa menunggu telah tamat · balasan anda akan sampai bersama laporan seterusnya' },
    turn_sent_working: { en: '✅ Reply sent. The agent is working on it; its next report will appear here.', 'zh-CN': '✅ 回复已发送。AI 正在处理，下一份报告将显示在这里。', 'zh-TW': '✅ 回覆已送出。AI 正在處理，下一份報告將顯示在這裡。', ja: '✅ 返信を送信しました。AI が作業中です。次のレポートはここに表示されます。', th: '✅ ส่งคำตอบแล้ว AI กำลังดำเนินการ รายงานถัดไปจะแสดงที่นี่', de: '✅ Antwort gesendet. Der Agent arbeitet daran; sein nächster Bericht erscheint hier.', vi: '✅ Đã gửi trả lời. AI đang xử lý; báo cáo tiếp theo sẽ hiện ở đây.', ko: '✅ 답장을 보냈습니다. AI가 작업 중이며 다음 보고서가 여기에 표시됩니다.', es: '✅ Respuesta enviada. El agente está trabajando; su próximo informe aparecerá aquí.', ms: '✅ Balasan dihantar. Ejen sedang mengusahakannya; laporan seterusnya akan dipaparkan di sini.' },
    summary_waiting: { en: 'Waiting for the AI report...', 'zh-CN': '等待 AI 即时报告...', 'zh-TW': '等待 AI 即時報告...', ja: 'AI レポートを待っています...', th: 'กำลังรอรายงานจาก AI...', de: 'Warte auf den KI-Bericht...', vi: 'Đang chờ báo cáo của AI...', ko: 'AI 보고서를 기다리는 중...', es: 'Esperando el informe de la IA...', ms: 'Menunggu laporan AI...' },
    msg_queued_working: { en: 'It will reach the agent with its next report', 'zh-CN': '将随 AI 的下一份报告送达', 'zh-TW': '將隨 AI 的下一份報告送達', ja: 'AI の次のレポートと一緒に届きます', th: 'จะส่งถึง AI พร้อมรายงานฉบับถัดไป', de: 'Sie erreicht den Agenten mit seinem nächsten Bericht', vi: 'Tin nhắn sẽ đến AI cùng báo cáo tiếp theo', ko: 'AI의 다음 보고서와 함께 전달됩니다', es: 'Llegará al agente con su próximo informe', ms: 'Ia akan sampai kepada ejen bersama laporan seterusnya' },
    queued_agent_working: { en: '⏳ The agent is still working. Your message is queued and will reach it with its next report.', 'zh-CN': '⏳ AI 仍在工作，消息已暂存，将随下一份报告送达 AI。', 'zh-TW': '⏳ AI 仍在工作，訊息已暫存，將隨下一份報告送達 AI。', ja: '⏳ AI はまだ作業中です。メッセージは保留され、次のレポートと一緒に届きます。', th: '⏳ AI ยังทำงานอยู่ ข้อความของคุณถูกพักไว้และจะส่งถึงพร้อมรายงานฉบับถัดไป', de: '⏳ Der Agent arbeitet noch. Ihre Nachricht ist vorgemerkt und erreicht ihn mit seinem nächsten Bericht.', vi: '⏳ AI vẫn đang làm việc. Tin nhắn đã được xếp hàng và sẽ đến cùng báo cáo tiếp theo.', ko: '⏳ AI가 아직 작업 중입니다. 메시지는 대기 중이며 다음 보고서와 함께 전달됩니다.', es: '⏳ El agente sigue trabajando. Tu mensaje está en cola y le llegará con su próximo informe.', ms: '⏳ Ejen masih bekerja. Mesej anda dalam giliran dan akan sampai bersama laporan seterusnya.' },
    queued_not_connected: { en: '⚠️ The AI is not connected; your message is queued.\nThe AI will receive it the next time it connects.', 'zh-CN': '⚠️ AI 当前未连接，消息已暂存。\nAI 下次连接时将自动收到您的消息。', 'zh-TW': '⚠️ AI 目前未連線，訊息已暫存。\nAI 下次連線時將自動收到您的訊息。', ja: '⚠️ AI は接続されていません。メッセージは保留されました。\n次回接続時に AI が自動的に受け取ります。', th: '⚠️ AI ไม่ได้เชื่อมต่อ ข้อความถูกพักไว้แล้ว\nAI จะได้รับเมื่อเชื่อมต่อครั้งถัดไป', de: '⚠️ Die KI ist nicht verbunden; Ihre Nachricht ist vorgemerkt.\nDie KI erhält sie bei der nächsten Verbindung.', vi: '⚠️ AI chưa kết nối; tin nhắn đã được lưu tạm.\nAI sẽ nhận được khi kết nối lần tới.', ko: '⚠️ AI가 연결되어 있지 않아 메시지를 보관했습니다.\n다음에 연결되면 AI가 받게 됩니다.', es: '⚠️ La IA no está conectada; tu mensaje está en cola.\nLa IA lo recibirá la próxima vez que se conecte.', ms: '⚠️ AI tidak bersambung; mesej anda disimpan.\nAI akan menerimanya apabila bersambung semula.' },
    queued_wait_ended: { en: '📨 Your message is queued and will reach the agent with its next report.', 'zh-CN': '📨 消息已暂存，将随 AI 的下一份报告送达。', 'zh-TW': '📨 訊息已暫存，將隨 AI 的下一份報告送達。', ja: '📨 メッセージは保留されました。AI の次のレポートと一緒に届きます。', th: '📨 พักข้อความไว้แล้ว จะส่งถึง AI พร้อมรายงานฉบับถัดไป', de: '📨 Ihre Nachricht ist vorgemerkt und erreicht den Agenten mit seinem nächsten Bericht.', vi: '📨 Tin nhắn đã được xếp hàng và sẽ đến AI cùng báo cáo tiếp theo.', ko: '📨 메시지를 보관했습니다. AI의 다음 보고서와 함께 전달됩니다.', es: '📨 Tu mensaje está en cola y llegará al agente con su próximo informe.', ms: '📨 Mesej anda dalam giliran dan akan sampai kepada ejen bersama laporan seterusnya.' },
    stopped_bubble: { en: '[Stopped] You ended the current task', 'zh-CN': '[已停止] 用户中止了当前任务', 'zh-TW': '[已停止] 使用者中止了目前任務', ja: '[停止] ユーザーが現在のタスクを中止しました', th: '[หยุดแล้ว] ผู้ใช้ยกเลิกงานปัจจุบัน', de: '[Gestoppt] Sie haben die aktuelle Aufgabe beendet', vi: '[Đã dừng] Người dùng đã dừng tác vụ hiện tại', ko: '[중지됨] 사용자가 현재 작업을 중지했습니다', es: '[Detenido] Has terminado la tarea actual', ms: '[Dihentikan] Anda telah menamatkan tugas semasa' },
    chat_images_only: { en: '[Image]', 'zh-CN': '[图片]', 'zh-TW': '[圖片]', ja: '[画像]', th: '[รูปภาพ]', de: '[Bild]', vi: '[Hình ảnh]', ko: '[이미지]', es: '[Imagen]', ms: '[Imej]' },
    image_count_line: { en: '📎 {n} images', 'zh-CN': '📎 {n} 张图片', 'zh-TW': '📎 {n} 張圖片', ja: '📎 画像 {n} 枚', th: '📎 รูปภาพ {n} รูป', de: '📎 {n} Bilder', vi: '📎 {n} hình ảnh', ko: '📎 이미지 {n}장', es: '📎 {n} imágenes', ms: '📎 {n} imej' },
    images_added: { en: '{n} images added (click an image to enlarge)', 'zh-CN': '已添加 {n} 张图片（点击图片可放大查看）', 'zh-TW': '已新增 {n} 張圖片（點擊圖片可放大檢視）', ja: '画像を {n} 枚追加しました（クリックで拡大）', th: 'เพิ่มรูปภาพแล้ว {n} รูป (คลิกรูปเพื่อขยาย)', de: '{n} Bilder hinzugefügt (zum Vergrößern anklicken)', vi: 'Đã thêm {n} hình ảnh (nhấp vào ảnh để phóng to)', ko: '이미지 {n}장 추가됨 (클릭하면 확대)', es: '{n} imágenes añadidas (haz clic para ampliar)', ms: '{n} imej ditambah (klik imej untuk besarkan)' },
    tip_enlarge: { en: '{name} (click to enlarge)', 'zh-CN': '{name} (点击放大)', 'zh-TW': '{name} (點擊放大)', ja: '{name}（クリックで拡大）', th: '{name} (คลิกเพื่อขยาย)', de: '{name} (zum Vergrößern klicken)', vi: '{name} (nhấp để phóng to)', ko: '{name} (클릭하여 확대)', es: '{name} (clic para ampliar)', ms: '{name} (klik untuk besarkan)' },
    image_unnamed: { en: 'image', 'zh-CN': '图片', 'zh-TW': '圖片', ja: '画像', th: 'รูปภาพ', de: 'Bild', vi: 'hình ảnh', ko: '이미지', es: 'imagen', ms: 'imej' },
    btn_remove: { en: 'Remove', 'zh-CN': '移除', 'zh-TW': '移除', ja: '削除', th: 'ลบ', de: 'Entfernen', vi: 'Xóa', ko: '제거', es: 'Quitar', ms: 'Buang' },
    btn_close: { en: 'Close', 'zh-CN': '关闭', 'zh-TW': '關閉', ja: '閉じる', th: 'ปิด', de: 'Schließen', vi: 'Đóng', ko: '닫기', es: 'Cerrar', ms: 'Tutup' },
    btn_copy: { en: 'Copy', 'zh-CN': '复制', 'zh-TW': '複製', ja: 'コピー', th: 'คัดลอก', de: 'Kopieren', vi: 'Sao chép', ko: '복사', es: 'Copiar', ms: 'Salin' },
    copied: { en: 'Copied', 'zh-CN': '已复制', 'zh-TW': '已複製', ja: 'コピーしました', th: 'คัดลอกแล้ว', de: 'Kopiert', vi: 'Đã sao chép', ko: '복사됨', es: 'Copiado', ms: 'Disalin' },
    copy_done: { en: '✓ Copied', 'zh-CN': '✓ 已复制', 'zh-TW': '✓ 已複製', ja: '✓ コピー済み', th: '✓ คัดลอกแล้ว', de: '✓ Kopiert', vi: '✓ Đã chép', ko: '✓ 복사됨', es: '✓ Copiado', ms: '✓ Disalin' },
    copy_failed: { en: 'Failed', 'zh-CN': '复制失败', 'zh-TW': '複製失敗', ja: '失敗', th: 'ล้มเหลว', de: 'Fehler', vi: 'Thất bại', ko: '실패', es: 'Error', ms: 'Gagal' },
    copy_unavailable: { en: 'N/A', 'zh-CN': '不可用', 'zh-TW': '不可用', ja: '利用不可', th: 'ใช้ไม่ได้', de: 'Nicht verfügbar', vi: 'Không khả dụng', ko: '사용 불가', es: 'No disponible', ms: 'Tiada' },
    copy_empty: { en: 'Empty', 'zh-CN': '无内容', 'zh-TW': '無內容', ja: '空です', th: 'ว่างเปล่า', de: 'Leer', vi: 'Trống', ko: '내용 없음', es: 'Vacío', ms: 'Kosong' },
    task_done: { en: 'Done', 'zh-CN': '已完成', 'zh-TW': '已完成', ja: '完了', th: 'เสร็จแล้ว', de: 'Erledigt', vi: 'Đã xong', ko: '완료', es: 'Hecho', ms: 'Selesai' },
    task_open: { en: 'Not done', 'zh-CN': '未完成', 'zh-TW': '未完成', ja: '未完了', th: 'ยังไม่เสร็จ', de: 'Offen', vi: 'Chưa xong', ko: '미완료', es: 'Pendiente', ms: 'Belum selesai' },
    alert_max_images: { en: 'At most {n} images', 'zh-CN': '最多 {n} 张图片', 'zh-TW': '最多 {n} 張圖片', ja: '画像は最大 {n} 枚です', th: 'รูปภาพได้สูงสุด {n} รูป', de: 'Höchstens {n} Bilder', vi: 'Tối đa {n} hình ảnh', ko: '이미지는 최대 {n}장입니다', es: 'Como máximo {n} imágenes', ms: 'Maksimum {n} imej' },
    alert_unsupported: { en: 'Not supported: {name}', 'zh-CN': '不支持: {name}', 'zh-TW': '不支援: {name}', ja: '非対応: {name}', th: 'ไม่รองรับ: {name}', de: 'Nicht unterstützt: {name}', vi: 'Không hỗ trợ: {name}', ko: '지원하지 않음: {name}', es: 'No admitido: {name}', ms: 'Tidak disokong: {name}' },
    alert_image_too_big: { en: '{name} is larger than {n}MB', 'zh-CN': '{name} 超过 {n}MB', 'zh-TW': '{name} 超過 {n}MB', ja: '{name} は {n}MB を超えています', th: '{name} ใหญ่เกิน {n}MB', de: '{name} ist größer als {n}MB', vi: '{name} vượt quá {n}MB', ko: '{name}이(가) {n}MB를 초과합니다', es: '{name} supera {n}MB', ms: '{name} melebihi {n}MB' },
    alert_file_too_big: { en: '{name} is over the {n}MB limit', 'zh-CN': '{name} 超过 {n}MB 限制', 'zh-TW': '{name} 超過 {n}MB 限制', ja: '{name} は上限 {n}MB を超えています', th: '{name} เกินขีดจำกัด {n}MB', de: '{name} überschreitet die Grenze von {n}MB', vi: '{name} vượt giới hạn {n}MB', ko: '{name}이(가) {n}MB 제한을 초과합니다', es: '{name} supera el límite de {n}MB', ms: '{name} melebihi had {n}MB' },
    btn_language: { en: '🌐 Language', 'zh-CN': '🌐 语言', 'zh-TW': '🌐 語言', ja: '🌐 言語', th: '🌐 ภาษา', de: '🌐 Sprache', vi: '🌐 Ngôn ngữ', ko: '🌐 언어', es: '🌐 Idioma', ms: '🌐 Bahasa' },
    label_language_list: { en: 'Interface language', 'zh-CN': '界面语言', 'zh-TW': '介面語言', ja: '表示言語', th: 'ภาษาของอินเทอร์เฟซ', de: 'Sprache der Oberfläche', vi: 'Ngôn ngữ giao diện', ko: '인터페이스 언어', es: 'Idioma de la interfaz', ms: 'Bahasa antara muka' },
    qr_continue_name: { en: 'Continue', 'zh-CN': '继续', 'zh-TW': '繼續', ja: '続けて', th: 'ทำต่อ', de: 'Weiter', vi: 'Tiếp tục', ko: '계속', es: 'Continuar', ms: 'Teruskan' },
    qr_continue_text: { en: 'Continue', 'zh-CN': '继续', 'zh-TW': '繼續', ja: '続けて', th: 'ทำต่อ', de: 'Weiter', vi: 'Tiếp tục', ko: '계속', es: 'Continuar', ms: 'Teruskan' },
    qr_next_name: { en: 'Good, next step', 'zh-CN': '不错，下一步', 'zh-TW': '不錯，下一步', ja: 'いいね、次へ', th: 'ดีแล้ว ขั้นต่อไป', de: 'Gut, nächster Schritt', vi: 'Tốt, bước tiếp', ko: '좋아요, 다음 단계', es: 'Bien, siguiente paso', ms: 'Bagus, langkah seterusnya' },
    qr_next_text: { en: 'Looks good, go on to the next step', 'zh-CN': '看起来不错，继续下一步', 'zh-TW': '看起來不錯，繼續下一步', ja: '良さそうです。次のステップに進んでください', th: 'ดูดีแล้ว ทำขั้นตอนถัดไปได้เลย', de: 'Sieht gut aus, weiter mit dem nächsten Schritt', vi: 'Trông ổn, tiếp tục bước tiếp theo', ko: '좋아 보입니다. 다음 단계로 진행하세요', es: 'Se ve bien, sigue con el siguiente paso', ms: 'Nampak bagus, teruskan ke langkah seterusnya' },
    qr_problem_name: { en: 'Problem', 'zh-CN': '有问题', 'zh-TW': '有問題', ja: '問題あり', th: 'มีปัญหา', de: 'Problem', vi: 'Có vấn đề', ko: '문제 있음', es: 'Hay un problema', ms: 'Ada masalah' },
    qr_problem_text: { en: 'There is a problem, please fix it', 'zh-CN': '有问题，请修改', 'zh-TW': '有問題，請修改', ja: '問題があります。修正してください', th: 'มีปัญหา กรุณาแก้ไข', de: 'Da stimmt etwas nicht, bitte korrigieren', vi: 'Có vấn đề, vui lòng sửa lại', ko: '문제가 있습니다. 수정해 주세요', es: 'Hay un problema, corrígelo por favor', ms: 'Ada masalah, sila betulkan' },
    qr_redo_name: { en: 'Redo', 'zh-CN': '重新做', 'zh-TW': '重新做', ja: 'やり直し', th: 'ทำใหม่', de: 'Neu machen', vi: 'Làm lại', ko: '다시 하기', es: 'Rehacer', ms: 'Buat semula' },
    qr_redo_text: { en: 'Redo', 'zh-CN': '重新做', 'zh-TW': '重新做', ja: 'やり直し', th: 'ทำใหม่', de: 'Neu machen', vi: 'Làm lại', ko: '다시 하기', es: 'Rehacer', ms: 'Buat semula' },
    qr_finish_name: { en: 'Finish', 'zh-CN': '结束', 'zh-TW': '結束', ja: '終了', th: 'จบ', de: 'Beenden', vi: 'Kết thúc', ko: '종료', es: 'Terminar', ms: 'Tamat' },
    qr_finish_text: { en: 'Finish', 'zh-CN': '结束', 'zh-TW': '結束', ja: '終了', th: 'จบ', de: 'Beenden', vi: 'Kết thúc', ko: '종료', es: 'Terminar', ms: 'Tamat' },
    sidebar_current_mark: { en: 'current', 'zh-CN': '当前', 'zh-TW': '目前', ja: '現在', th: 'ปัจจุบัน', de: 'aktuell', vi: 'hiện tại', ko: '현재', es: 'actual', ms: 'semasa' },
    past_viewing: { en: 'Viewing a past conversation', 'zh-CN': '正在查看过去的对话', 'zh-TW': '正在檢視過去的對話', ja: '過去の会話を表示中', th: 'กำลังดูการสนทนาที่ผ่านมา', de: 'Ein früheres Gespräch wird angezeigt', vi: 'Đang xem một cuộc trò chuyện cũ', ko: '지난 대화를 보는 중', es: 'Viendo una conversación pasada', ms: 'Melihat perbualan lalu' },
    past_back: { en: 'back to current', 'zh-CN': '返回当前', 'zh-TW': '返回目前', ja: '現在に戻る', th: 'กลับไปที่ปัจจุบัน', de: 'zurück zum aktuellen', vi: 'quay lại hiện tại', ko: '현재로 돌아가기', es: 'volver a la actual', ms: 'kembali ke semasa' },
    sidebar_current: { en: 'Current conversation', 'zh-CN': '当前对话', 'zh-TW': '目前對話', ja: '現在の会話', th: 'การสนทนาปัจจุบัน', de: 'Aktuelles Gespräch', vi: 'Cuộc trò chuyện hiện tại', ko: '현재 대화', es: 'Conversación actual', ms: 'Perbualan semasa' },
    sidebar_new: { en: 'New conversation', 'zh-CN': '新对话', 'zh-TW': '新對話', ja: '新しい会話', th: 'การสนทนาใหม่', de: 'Neues Gespräch', vi: 'Cuộc trò chuyện mới', ko: '새 대화', es: 'Nueva conversación', ms: 'Perbualan baharu' },
    sidebar_untitled: { en: 'Conversation {n}', 'zh-CN': '对话 {n}', 'zh-TW': '對話 {n}', ja: '会話 {n}', th: 'การสนทนา {n}', de: 'Gespräch {n}', vi: 'Cuộc trò chuyện {n}', ko: '대화 {n}', es: 'Conversación {n}', ms: 'Perbualan {n}' },
    label_conversations: { en: 'Conversations', 'zh-CN': '对话列表', 'zh-TW': '對話列表', ja: '会話一覧', th: 'รายการสนทนา', de: 'Gespräche', vi: 'Danh sách trò chuyện', ko: '대화 목록', es: 'Conversaciones', ms: 'Senarai perbualan' },
    tip_project_path: { en: 'Project path', 'zh-CN': '项目路径', 'zh-TW': '專案路徑', ja: 'プロジェクトのパス', th: 'พาธของโปรเจกต์', de: 'Projektpfad', vi: 'Đường dẫn dự án', ko: '프로젝트 경로', es: 'Ruta del proyecto', ms: 'Laluan projek' },
    tip_toggle_sidebar: { en: 'Toggle sidebar', 'zh-CN': '切换侧栏', 'zh-TW': '切換側欄', ja: 'サイドバーの切り替え', th: 'สลับแถบด้านข้าง', de: 'Seitenleiste ein/aus', vi: 'Ẩn/hiện thanh bên', ko: '사이드바 전환', es: 'Mostrar u ocultar la barra lateral', ms: 'Togol bar sisi' },
    tip_scroll_top: { en: 'Scroll to top', 'zh-CN': '滚动到顶部', 'zh-TW': '捲動到頂端', ja: '先頭へスクロール', th: 'เลื่อนไปบนสุด', de: 'Nach oben scrollen', vi: 'Cuộn lên đầu', ko: '맨 위로 스크롤', es: 'Desplazarse arriba', ms: 'Tatal ke atas' },
    tip_scroll_bottom: { en: 'Scroll to bottom', 'zh-CN': '滚动到底部', 'zh-TW': '捲動到底部', ja: '末尾へスクロール', th: 'เลื่อนไปล่างสุด', de: 'Nach unten scrollen', vi: 'Cuộn xuống cuối', ko: '맨 아래로 스크롤', es: 'Desplazarse abajo', ms: 'Tatal ke bawah' },
    tip_auto_minimize: { en: 'Minimize the window automatically after sending feedback', 'zh-CN': '提交反馈后自动最小化窗口', 'zh-TW': '提交回饋後自動最小化視窗', ja: 'フィードバック送信後にウィンドウを自動で最小化', th: 'ย่อหน้าต่างอัตโนมัติหลังส่งข้อเสนอแนะ', de: 'Fenster nach dem Senden automatisch minimieren', vi: 'Tự động thu nhỏ cửa sổ sau khi gửi phản hồi', ko: '피드백 전송 후 창 자동 최소화', es: 'Minimizar la ventana al enviar la respuesta', ms: 'Kecilkan tetingkap secara automatik selepas menghantar' },
    upload_or: { en: 'or', 'zh-CN': '或', 'zh-TW': '或', ja: 'または', th: 'หรือ', de: 'oder', vi: 'hoặc', ko: '또는', es: 'o', ms: 'atau' },
    label_reply: { en: 'Your reply', 'zh-CN': '您的回复', 'zh-TW': '您的回覆', ja: 'あなたの返信', th: 'คำตอบของคุณ', de: 'Ihre Antwort', vi: 'Câu trả lời của bạn', ko: '내 답장', es: 'Tu respuesta', ms: 'Balasan anda' },
    label_report: { en: 'AI report', 'zh-CN': 'AI 报告', 'zh-TW': 'AI 報告', ja: 'AI レポート', th: 'รายงานของ AI', de: 'KI-Bericht', vi: 'Báo cáo của AI', ko: 'AI 보고서', es: 'Informe de la IA', ms: 'Laporan AI' },
    label_messages: { en: 'Messages', 'zh-CN': '消息', 'zh-TW': '訊息', ja: 'メッセージ', th: 'ข้อความ', de: 'Nachrichten', vi: 'Tin nhắn', ko: '메시지', es: 'Mensajes', ms: 'Mesej' },
    hint_send_shortcut: { en: 'Ctrl+Enter to send · Enter for a new line', 'zh-CN': 'Ctrl+Enter 发送 · Enter 换行', 'zh-TW': 'Ctrl+Enter 送出 · Enter 換行', ja: 'Ctrl+Enter で送信 · Enter で改行', th: 'Ctrl+Enter เพื่อส่ง · Enter เพื่อขึ้นบรรทัดใหม่', de: 'Strg+Enter sendet · Enter für neue Zeile', vi: 'Ctrl+Enter để gửi · Enter để xuống dòng', ko: 'Ctrl+Enter로 전송 · Enter로 줄바꿈', es: 'Ctrl+Enter para enviar · Enter para nueva línea', ms: 'Ctrl+Enter untuk hantar · Enter untuk baris baharu' },
    label_model: { en: 'Model', 'zh-CN': '模型', 'zh-TW': '模型', ja: 'モデル', th: 'โมเดล', de: 'Modell', vi: 'Mô hình', ko: '모델', es: 'Modelo', ms: 'Model' },
    tip_rename: { en: 'Rename', 'zh-CN': '重命名', 'zh-TW': '重新命名', ja: '名前を変更', th: 'เปลี่ยนชื่อ', de: 'Umbenennen', vi: 'Đổi tên', ko: '이름 바꾸기', es: 'Cambiar nombre', ms: 'Namakan semula' },
    tip_delete: { en: 'Delete', 'zh-CN': '删除', 'zh-TW': '刪除', ja: '削除', th: 'ลบ', de: 'Löschen', vi: 'Xóa', ko: '삭제', es: 'Eliminar', ms: 'Padam' },
    tip_export: { en: 'Export', 'zh-CN': '导出', 'zh-TW': '匯出', ja: 'エクスポート', th: 'ส่งออก', de: 'Exportieren', vi: 'Xuất', ko: '내보내기', es: 'Exportar', ms: 'Eksport' },
    prompt_rename: { en: 'Rename conversation:', 'zh-CN': '重命名对话：', 'zh-TW': '重新命名對話：', ja: '会話の名前を変更：', th: 'เปลี่ยนชื่อการสนทนา:', de: 'Unterhaltung umbenennen:', vi: 'Đổi tên cuộc trò chuyện:', ko: '대화 이름 바꾸기:', es: 'Cambiar el nombre de la conversación:', ms: 'Namakan semula perbualan:' },
    confirm_clear_all: {
      en:
        '⚠️ Clear all conversation history?\n\n' +
        'This cannot be undone!',
      'zh-CN':
        '⚠️ 确定要清空所有历史对话吗？\n\n' +
        '此操作不可恢复！',
      'zh-TW':
        '⚠️ 確定要清空所有歷史對話嗎？\n\n' +
        '此操作無法復原！',
      ja:
        '⚠️ すべての会話履歴を消去しますか？\n\n' +
        'この操作は元に戻せません！',
      th:
        '⚠️ ล้างประวัติการสนทนาทั้งหมดหรือไม่?\n\n' +
        'การดำเนินการนี้ย้อนกลับไม่ได้!',
      de:
        '⚠️ Gesamten Gesprächsverlauf löschen?\n\n' +
        'Dies kann nicht rückgängig gemacht werden!',
      vi:
        '⚠️ Xóa toàn bộ lịch sử trò chuyện?\n\n' +
        'Không thể hoàn tác thao tác này!',
      ko:
        '⚠️ 모든 대화 기록을 지우시겠습니까?\n\n' +
        '이 작업은 되돌릴 수 없습니다!',
      es:
        '⚠️ ¿Borrar todo el historial de conversaciones?\n\n' +
        '¡Esta acción no se puede deshacer!',
      ms:
        '⚠️ Kosongkan semua sejarah perbualan?\n\n' +
        'Tindakan ini tidak boleh dibuat asal!',
    },
    confirm_delete_chat: {
      en:
        '⚠️ Delete this conversation?\n\n' +
        'It cannot be restored!',
      'zh-CN':
        '⚠️ 确定要删除此对话吗？\n\n' +
        '删除后不可恢复！',
      'zh-TW':
        '⚠️ 確定要刪除此對話嗎？\n\n' +
        '刪除後無法復原！',
      ja:
        '⚠️ この会話を削除しますか？\n\n' +
        '削除すると元に戻せません！',
      th:
        '⚠️ ลบการสนทนานี้หรือไม่?\n\n' +
        'ลบแล้วกู้คืนไม่ได้!',
      de:
        '⚠️ Diese Unterhaltung löschen?\n\n' +
        'Sie kann nicht wiederhergestellt werden!',
      vi:
        '⚠️ Xóa cuộc trò chuyện này?\n\n' +
        'Sau khi xóa sẽ không thể khôi phục!',
      ko:
        '⚠️ 이 대화를 삭제하시겠습니까?\n\n' +
        '삭제하면 복구할 수 없습니다!',
      es:
        '⚠️ ¿Eliminar esta conversación?\n\n' +
        '¡No se podrá recuperar!',
      ms:
        '⚠️ Padam perbualan ini?\n\n' +
        'Ia tidak boleh dipulihkan!',
    },
    confirm_clear_history: { en: 'Clear all history?', 'zh-CN': '清除所有历史？', 'zh-TW': '清除所有歷史？', ja: 'すべての履歴を消去しますか？', th: 'ล้างประวัติทั้งหมดหรือไม่?', de: 'Gesamten Verlauf löschen?', vi: 'Xóa toàn bộ lịch sử?', ko: '모든 기록을 지우시겠습니까?', es: '¿Borrar todo el historial?', ms: 'Kosongkan semua sejarah?' },
    confirm_delete_session: { en: 'Delete this session?', 'zh-CN': '确定要删除此会话吗？', 'zh-TW': '確定要刪除此工作階段嗎？', ja: 'このセッションを削除しますか？', th: 'ลบเซสชันนี้หรือไม่?', de: 'Diese Sitzung löschen?', vi: 'Xóa phiên này?', ko: '이 세션을 삭제하시겠습니까?', es: '¿Eliminar esta sesión?', ms: 'Padam sesi ini?' },
    alert_clear_error: { en: 'Clearing failed: {error}', 'zh-CN': '清空失败: {error}', 'zh-TW': '清空失敗: {error}', ja: '消去に失敗しました: {error}', th: 'ล้างไม่สำเร็จ: {error}', de: 'Leeren fehlgeschlagen: {error}', vi: 'Xóa thất bại: {error}', ko: '지우기 실패: {error}', es: 'Error al borrar: {error}', ms: 'Gagal mengosongkan: {error}' },
    alert_delete_failed: { en: 'Delete failed', 'zh-CN': '删除失败', 'zh-TW': '刪除失敗', ja: '削除に失敗しました', th: 'ลบไม่สำเร็จ', de: 'Löschen fehlgeschlagen', vi: 'Xóa thất bại', ko: '삭제 실패', es: 'Error al eliminar', ms: 'Gagal memadam' },
    alert_delete_error: { en: 'Delete failed: {error}', 'zh-CN': '删除失败: {error}', 'zh-TW': '刪除失敗: {error}', ja: '削除に失敗しました: {error}', th: 'ลบไม่สำเร็จ: {error}', de: 'Löschen fehlgeschlagen: {error}', vi: 'Xóa thất bại: {error}', ko: '삭제 실패: {error}', es: 'Error al eliminar: {error}', ms: 'Gagal memadam: {error}' },
    alert_rename_failed: { en: 'Rename failed', 'zh-CN': '重命名失败', 'zh-TW': '重新命名失敗', ja: '名前の変更に失敗しました', th: 'เปลี่ยนชื่อไม่สำเร็จ', de: 'Umbenennen fehlgeschlagen', vi: 'Đổi tên thất bại', ko: '이름 바꾸기 실패', es: 'Error al cambiar el nombre', ms: 'Gagal menamakan semula' },
    alert_rename_error: { en: 'Rename failed: {error}', 'zh-CN': '重命名失败: {error}', 'zh-TW': '重新命名失敗: {error}', ja: '名前の変更に失敗しました: {error}', th: 'เปลี่ยนชื่อไม่สำเร็จ: {error}', de: 'Umbenennen fehlgeschlagen: {error}', vi: 'Đổi tên thất bại: {error}', ko: '이름 바꾸기 실패: {error}', es: 'Error al cambiar el nombre: {error}', ms: 'Gagal menamakan semula: {error}' },
    alert_export_fetch_failed: { en: 'Failed to get the conversation data', 'zh-CN': '获取会话数据失败', 'zh-TW': '取得工作階段資料失敗', ja: '会話データの取得に失敗しました', th: 'ดึงข้อมูลการสนทนาไม่สำเร็จ', de: 'Gesprächsdaten konnten nicht geladen werden', vi: 'Không lấy được dữ liệu cuộc trò chuyện', ko: '대화 데이터를 가져오지 못했습니다', es: 'No se pudieron obtener los datos de la conversación', ms: 'Gagal mendapatkan data perbualan' },
    alert_export_empty: { en: 'This conversation has no messages to export', 'zh-CN': '该会话没有消息可导出', 'zh-TW': '此工作階段沒有可匯出的訊息', ja: 'この会話にはエクスポートするメッセージがありません', th: 'การสนทนานี้ไม่มีข้อความให้ส่งออก', de: 'Diese Unterhaltung enthält keine Nachrichten zum Exportieren', vi: 'Cuộc trò chuyện này không có tin nhắn để xuất', ko: '이 대화에는 내보낼 메시지가 없습니다', es: 'Esta conversación no tiene mensajes para exportar', ms: 'Perbualan ini tiada mesej untuk dieksport' },
    alert_export_failed: { en: 'Export failed: {error}', 'zh-CN': '导出失败: {error}', 'zh-TW': '匯出失敗: {error}', ja: 'エクスポートに失敗しました: {error}', th: 'ส่งออกไม่สำเร็จ: {error}', de: 'Export fehlgeschlagen: {error}', vi: 'Xuất thất bại: {error}', ko: '내보내기 실패: {error}', es: 'Error al exportar: {error}', ms: 'Gagal mengeksport: {error}' },
    error_unknown: { en: 'Unknown error', 'zh-CN': '未知错误', 'zh-TW': '未知錯誤', ja: '不明なエラー', th: 'ข้อผิดพลาดที่ไม่ทราบสาเหตุ', de: 'Unbekannter Fehler', vi: 'Lỗi không xác định', ko: '알 수 없는 오류', es: 'Error desconocido', ms: 'Ralat tidak diketahui' },
    history_title: { en: '📚 Conversation History', 'zh-CN': '📚 会话历史', 'zh-TW': '📚 工作階段歷史', ja: '📚 会話履歴', th: '📚 ประวัติการสนทนา', de: '📚 Gesprächsverlauf', vi: '📚 Lịch sử trò chuyện', ko: '📚 대화 기록', es: '📚 Historial de conversaciones', ms: '📚 Sejarah Perbualan' },
    history_refresh: { en: '🔄 Refresh', 'zh-CN': '🔄 刷新', 'zh-TW': '🔄 重新整理', ja: '🔄 更新', th: '🔄 รีเฟรช', de: '🔄 Aktualisieren', vi: '🔄 Làm mới', ko: '🔄 새로고침', es: '🔄 Actualizar', ms: '🔄 Muat semula' },
    history_clear: { en: '🗑️ Clear', 'zh-CN': '🗑️ 清除', 'zh-TW': '🗑️ 清除', ja: '🗑️ 消去', th: '🗑️ ล้าง', de: '🗑️ Leeren', vi: '🗑️ Xóa', ko: '🗑️ 지우기', es: '🗑️ Borrar', ms: '🗑️ Kosongkan' },
    history_empty: { en: 'No conversation history yet', 'zh-CN': '暂无会话历史', 'zh-TW': '暫無工作階段歷史', ja: '会話履歴はまだありません', th: 'ยังไม่มีประวัติการสนทนา', de: 'Noch kein Gesprächsverlauf', vi: 'Chưa có lịch sử trò chuyện', ko: '대화 기록이 없습니다', es: 'Aún no hay historial de conversaciones', ms: 'Belum ada sejarah perbualan' },
    search_label: { en: 'Search conversations', 'zh-CN': '搜索对话', 'zh-TW': '搜尋對話', ja: '会話を検索', th: 'ค้นหาการสนทนา', de: 'Gespräche durchsuchen', vi: 'Tìm cuộc trò chuyện', ko: '대화 검색', es: 'Buscar conversaciones', ms: 'Cari perbualan' },
    search_placeholder: { en: 'Search titles and text', 'zh-CN': '搜索标题和内容', 'zh-TW': '搜尋標題與內容', ja: 'タイトルと本文を検索', th: 'ค้นหาชื่อและข้อความ', de: 'Titel und Text durchsuchen', vi: 'Tìm theo tiêu đề và nội dung', ko: '제목과 내용 검색', es: 'Buscar en títulos y texto', ms: 'Cari tajuk dan teks' },
    search_no_match: { en: 'No match', 'zh-CN': '无匹配结果', 'zh-TW': '無相符結果', ja: '一致する会話はありません', th: 'ไม่พบรายการที่ตรงกัน', de: 'Kein Treffer', vi: 'Không có kết quả phù hợp', ko: '일치하는 항목 없음', es: 'Sin coincidencias', ms: 'Tiada padanan' },
    search_found: { en: '{n} found', 'zh-CN': '找到 {n} 个', 'zh-TW': '找到 {n} 個', ja: '{n} 件見つかりました', th: 'พบ {n} รายการ', de: '{n} gefunden', vi: 'Tìm thấy {n}', ko: '{n}개 찾음', es: '{n} encontradas', ms: '{n} ditemui' },
    search_failed: { en: 'Search failed', 'zh-CN': '搜索失败', 'zh-TW': '搜尋失敗', ja: '検索に失敗しました', th: 'การค้นหาล้มเหลว', de: 'Suche fehlgeschlagen', vi: 'Tìm kiếm thất bại', ko: '검색 실패', es: 'La búsqueda falló', ms: 'Carian gagal' },
    export_pdf: { en: '📕 Export PDF', 'zh-CN': '📕 导出 PDF', 'zh-TW': '📕 匯出 PDF', ja: '📕 PDF をエクスポート', th: '📕 ส่งออก PDF', de: '📕 Als PDF exportieren', vi: '📕 Xuất PDF', ko: '📕 PDF 내보내기', es: '📕 Exportar PDF', ms: '📕 Eksport PDF' },
    export_html: { en: '📄 Export HTML', 'zh-CN': '📄 导出 HTML', 'zh-TW': '📄 匯出 HTML', ja: '📄 HTML をエクスポート', th: '📄 ส่งออก HTML', de: '📄 Als HTML exportieren', vi: '📄 Xuất HTML', ko: '📄 HTML 내보내기', es: '📄 Exportar HTML', ms: '📄 Eksport HTML' },
    export_txt: { en: '📝 Export TXT', 'zh-CN': '📝 导出 TXT', 'zh-TW': '📝 匯出 TXT', ja: '📝 TXT をエクスポート', th: '📝 ส่งออก TXT', de: '📝 Als TXT exportieren', vi: '📝 Xuất TXT', ko: '📝 TXT 내보내기', es: '📝 Exportar TXT', ms: '📝 Eksport TXT' },
    toast_exported: { en: '✅ Exported to: {path}', 'zh-CN': '✅ 已导出到: {path}', 'zh-TW': '✅ 已匯出到: {path}', ja: '✅ エクスポート先: {path}', th: '✅ ส่งออกไปที่: {path}', de: '✅ Exportiert nach: {path}', vi: '✅ Đã xuất tới: {path}', ko: '✅ 내보낸 위치: {path}', es: '✅ Exportado a: {path}', ms: '✅ Dieksport ke: {path}' },
    status_mark_completed: { en: 'Completed', 'zh-CN': '已完成', 'zh-TW': '已完成', ja: '完了', th: 'เสร็จแล้ว', de: 'Abgeschlossen', vi: 'Đã hoàn tất', ko: '완료됨', es: 'Completada', ms: 'Selesai' },
    status_mark_waiting: { en: 'Waiting', 'zh-CN': '等待中', 'zh-TW': '等待中', ja: '待機中', th: 'กำลังรอ', de: 'Wartet', vi: 'Đang chờ', ko: '대기 중', es: 'En espera', ms: 'Menunggu' },
    status_mark_timeout: { en: 'Timed out', 'zh-CN': '已超时', 'zh-TW': '已逾時', ja: 'タイムアウト', th: 'หมดเวลา', de: 'Zeitüberschreitung', vi: 'Hết thời gian', ko: '시간 초과', es: 'Tiempo agotado', ms: 'Tamat masa' },
    status_mark_other: { en: 'Ended', 'zh-CN': '已结束', 'zh-TW': '已結束', ja: '終了', th: 'สิ้นสุดแล้ว', de: 'Beendet', vi: 'Đã kết thúc', ko: '종료됨', es: 'Finalizada', ms: 'Tamat' },
    s_model_display: { en: 'Model Display', 'zh-CN': '模型显示', 'zh-TW': '模型顯示', ja: 'モデル表示', th: 'แสดงโมเดล', de: 'Modellanzeige', vi: 'Hiển thị mô hình', ko: '모델 표시', es: 'Mostrar modelo', ms: 'Paparan model' },
    s_model_display_desc: { en: 'Show the AI model\'s name and icon', 'zh-CN': '在界面上显示 AI 模型名称和图标', 'zh-TW': '在介面上顯示 AI 模型名稱和圖示', ja: 'AI モデルの名前とアイコンを表示', th: 'แสดงชื่อและไอคอนของโมเดล AI', de: 'Name und Symbol des KI-Modells anzeigen', vi: 'Hiển thị tên và biểu tượng mô hình AI', ko: 'AI 모델 이름과 아이콘 표시', es: 'Mostrar el nombre y el icono del modelo de IA', ms: 'Tunjukkan nama dan ikon model AI' },
    s_waiting: { en: 'Waiting Settings', 'zh-CN': '等待设定', 'zh-TW': '等待設定', ja: '待機設定', th: 'การตั้งค่าการรอ', de: 'Warten auf Antworten', vi: 'Cài đặt chờ', ko: '대기 설정', es: 'Ajustes de espera', ms: 'Tetapan menunggu' },
    s_client_wait_limit: { en: 'Client wait limit', 'zh-CN': '客户端等待上限', 'zh-TW': '用戶端等待上限', ja: 'クライアントの待機上限', th: 'ขีดจำกัดการรอของไคลเอนต์', de: 'Wartegrenze des Clients', vi: 'Giới hạn chờ của ứng dụng khách', ko: '클라이언트 대기 한도', es: 'Límite de espera del cliente', ms: 'Had menunggu klien' },
    s_client_wait_limit_desc: { en: 'Return to the agent before its client\'s fixed time-out; it then calls again to keep waiting. 0: never.', 'zh-CN': '赶在客户端固定超时之前先交还给 AI，AI 随即再次调用以继续等待。0 表示不启用。', 'zh-TW': '趕在用戶端固定逾時之前先交還給 AI，AI 隨即再次呼叫以繼續等待。0 表示不啟用。', ja: 'クライアント固有のタイムアウトより前に AI へ返し、AI は再び呼び出して待機を続けます。0：使用しない。', th: 'ส่งกลับให้ AI ก่อนที่ไคลเอนต์จะหมดเวลาตามที่กำหนดไว้ แล้ว AI จะเรียกอีกครั้งเพื่อรอต่อ 0: ไม่ใช้', de: 'Vor dem festen Zeitlimit seines Clients zum Agenten zurückkehren; er ruft dann erneut auf und wartet weiter. 0: nie.', vi: 'Trả về cho AI trước khi ứng dụng khách hết thời gian chờ cố định; AI sẽ gọi lại để tiếp tục chờ. 0: không dùng.', ko: '클라이언트의 고정 시간 초과 전에 AI에게 돌려주고, AI는 다시 호출해 계속 기다립니다. 0: 사용 안 함.', es: 'Devuelve el control al agente antes del tiempo límite fijo de su cliente; luego vuelve a llamar para seguir esperando. 0: nunca.', ms: 'Kembali kepada ejen sebelum had masa tetap kliennya; ejen kemudian memanggil semula untuk terus menunggu. 0: tidak sekali-kali.' },
    unit_seconds: { en: 'seconds', 'zh-CN': '秒', 'zh-TW': '秒', ja: '秒', th: 'วินาที', de: 'Sekunden', vi: 'giây', ko: '초', es: 'segundos', ms: 'saat' },
    saved_msg: { en: '✅ Saved', 'zh-CN': '✅ 已保存', 'zh-TW': '✅ 已儲存', ja: '✅ 保存しました', th: '✅ บันทึกแล้ว', de: '✅ Gespeichert', vi: '✅ Đã lưu', ko: '✅ 저장됨', es: '✅ Guardado', ms: '✅ Disimpan' },
    prompt_title: { en: '💬 Quick Replies', 'zh-CN': '💬 快捷回复', 'zh-TW': '💬 快捷回覆', ja: '💬 クイック返信', th: '💬 ตอบกลับด่วน', de: '💬 Schnellantworten', vi: '💬 Trả lời nhanh', ko: '💬 빠른 답장', es: '💬 Respuestas rápidas', ms: '💬 Balasan pantas' },
    prompt_empty: { en: 'No quick-reply templates yet', 'zh-CN': '暂无快捷回复模板', 'zh-TW': '暫無快捷回覆範本', ja: 'クイック返信のテンプレートはまだありません', th: 'ยังไม่มีเทมเพลตตอบกลับด่วน', de: 'Noch keine Vorlagen für Schnellantworten', vi: 'Chưa có mẫu trả lời nhanh', ko: '빠른 답장 템플릿이 없습니다', es: 'Aún no hay plantillas de respuesta rápida', ms: 'Belum ada templat balasan pantas' },
    prompt_name_ph: { en: 'Name', 'zh-CN': '名称', 'zh-TW': '名稱', ja: '名前', th: 'ชื่อ', de: 'Name', vi: 'Tên', ko: '이름', es: 'Nombre', ms: 'Nama' },
    prompt_text_ph: { en: 'Content', 'zh-CN': '内容', 'zh-TW': '內容', ja: '内容', th: 'เนื้อหา', de: 'Inhalt', vi: 'Nội dung', ko: '내용', es: 'Contenido', ms: 'Kandungan' },
    prompt_add: { en: '+ Add', 'zh-CN': '+ 添加', 'zh-TW': '+ 新增', ja: '+ 追加', th: '+ เพิ่ม', de: '+ Hinzufügen', vi: '+ Thêm', ko: '+ 추가', es: '+ Añadir', ms: '+ Tambah' },
    prompt_use: { en: 'Use', 'zh-CN': '使用', 'zh-TW': '使用', ja: '使用', th: 'ใช้', de: 'Verwenden', vi: 'Dùng', ko: '사용', es: 'Usar', ms: 'Guna' },
    prompt_delete: { en: 'Delete', 'zh-CN': '删除', 'zh-TW': '刪除', ja: '削除', th: 'ลบ', de: 'Löschen', vi: 'Xóa', ko: '삭제', es: 'Eliminar', ms: 'Padam' },
    prompt_missing: { en: 'Please enter a name and content', 'zh-CN': '请输入名称和内容', 'zh-TW': '請輸入名稱和內容', ja: '名前と内容を入力してください', th: 'กรุณาใส่ชื่อและเนื้อหา', de: 'Bitte Name und Inhalt eingeben', vi: 'Vui lòng nhập tên và nội dung', ko: '이름과 내용을 입력하세요', es: 'Introduce un nombre y un contenido', ms: 'Sila masukkan nama dan kandungan' },
    auto_approve_failed: { en: 'Could not change the VS Code settings. Please check that VS Code is installed', 'zh-CN': '修改 VS Code 设定失败，请检查 VS Code 是否安装', 'zh-TW': '修改 VS Code 設定失敗，請檢查 VS Code 是否已安裝', ja: 'VS Code の設定を変更できませんでした。VS Code がインストールされているか確認してください', th: 'แก้ไขการตั้งค่า VS Code ไม่สำเร็จ โปรดตรวจสอบว่าติดตั้ง VS Code แล้ว', de: 'VS-Code-Einstellungen konnten nicht geändert werden. Ist VS Code installiert?', vi: 'Không thể thay đổi cài đặt VS Code, hãy kiểm tra VS Code đã được cài đặt chưa', ko: 'VS Code 설정을 변경하지 못했습니다. VS Code가 설치되어 있는지 확인하세요', es: 'No se pudo cambiar la configuración de VS Code. Comprueba que VS Code esté instalado', ms: 'Gagal menukar tetapan VS Code. Sila semak sama ada VS Code dipasang' },
    auto_approve_error: { en: 'Change failed: ', 'zh-CN': '修改失败: ', 'zh-TW': '修改失敗: ', ja: '変更に失敗しました: ', th: 'แก้ไขไม่สำเร็จ: ', de: 'Änderung fehlgeschlagen: ', vi: 'Thay đổi thất bại: ', ko: '변경 실패: ', es: 'Error al cambiar: ', ms: 'Gagal menukar: ' },
    countdown_running: { en: '⏱️ Time-out in: ', 'zh-CN': '⏱️ 超时倒计时: ', 'zh-TW': '⏱️ 逾時倒數: ', ja: '⏱️ タイムアウトまで: ', th: '⏱️ หมดเวลาใน: ', de: '⏱️ Zeitlimit in: ', vi: '⏱️ Hết giờ sau: ', ko: '⏱️ 시간 초과까지: ', es: '⏱️ Tiempo restante: ', ms: '⏱️ Tamat masa dalam: ' },
    countdown_expired: { en: '⏰ Session timed out', 'zh-CN': '⏰ 会话已超时', 'zh-TW': '⏰ 工作階段已逾時', ja: '⏰ セッションがタイムアウトしました', th: '⏰ เซสชันหมดเวลาแล้ว', de: '⏰ Sitzung abgelaufen', vi: '⏰ Phiên đã hết giờ', ko: '⏰ 세션 시간 초과', es: '⏰ La sesión ha caducado', ms: '⏰ Sesi telah tamat masa' },
    notify_default_body: { en: 'AI has returned a result', 'zh-CN': 'AI 已返回结果', 'zh-TW': 'AI 已傳回結果', ja: 'AI が結果を返しました', th: 'AI ส่งผลลัพธ์กลับมาแล้ว', de: 'Die KI hat ein Ergebnis geliefert', vi: 'AI đã trả về kết quả', ko: 'AI가 결과를 반환했습니다', es: 'La IA ha devuelto un resultado', ms: 'AI telah memulangkan hasil' },
    help_title: { en: '⌨️ Keyboard Shortcuts', 'zh-CN': '⌨️ 快捷键', 'zh-TW': '⌨️ 快速鍵', ja: '⌨️ キーボードショートカット', th: '⌨️ ปุ่มลัด', de: '⌨️ Tastenkürzel', vi: '⌨️ Phím tắt', ko: '⌨️ 단축키', es: '⌨️ Atajos de teclado', ms: '⌨️ Pintasan papan kekunci' },
    help_submit: { en: 'Submit feedback', 'zh-CN': '提交反馈', 'zh-TW': '提交回饋', ja: 'フィードバックを送信', th: 'ส่งคำตอบ', de: 'Antwort senden', vi: 'Gửi phản hồi', ko: '피드백 보내기', es: 'Enviar respuesta', ms: 'Hantar maklum balas' },
    help_paste_image: { en: 'Paste image', 'zh-CN': '粘贴图片', 'zh-TW': '貼上圖片', ja: '画像を貼り付け', th: 'วางรูปภาพ', de: 'Bild einfügen', vi: 'Dán hình ảnh', ko: '이미지 붙여넣기', es: 'Pegar imagen', ms: 'Tampal imej' },
    help_new_chat: { en: 'New conversation', 'zh-CN': '新对话', 'zh-TW': '新對話', ja: '新しい会話', th: 'บทสนทนาใหม่', de: 'Neues Gespräch', vi: 'Cuộc trò chuyện mới', ko: '새 대화', es: 'Nueva conversación', ms: 'Perbualan baharu' },
    help_history: { en: 'Session history', 'zh-CN': '会话历史', 'zh-TW': '工作階段歷史', ja: '会話履歴', th: 'ประวัติเซสชัน', de: 'Sitzungsverlauf', vi: 'Lịch sử phiên', ko: '세션 기록', es: 'Historial de sesiones', ms: 'Sejarah sesi' },
    help_quick_reply: { en: 'Quick replies', 'zh-CN': '快捷回复', 'zh-TW': '快捷回覆', ja: 'クイック返信', th: 'ตอบกลับด่วน', de: 'Schnellantworten', vi: 'Trả lời nhanh', ko: '빠른 답장', es: 'Respuestas rápidas', ms: 'Balasan pantas' },
    help_shortcuts: { en: 'Shortcut help', 'zh-CN': '快捷键帮助', 'zh-TW': '快速鍵說明', ja: 'ショートカットのヘルプ', th: 'ความช่วยเหลือปุ่มลัด', de: 'Hilfe zu Tastenkürzeln', vi: 'Trợ giúp phím tắt', ko: '단축키 도움말', es: 'Ayuda de atajos', ms: 'Bantuan pintasan' },
    ctx_cut: { en: 'Cut', 'zh-CN': '剪切', 'zh-TW': '剪下', ja: '切り取り', th: 'ตัด', de: 'Ausschneiden', vi: 'Cắt', ko: '잘라내기', es: 'Cortar', ms: 'Potong' },
    ctx_copy: { en: 'Copy', 'zh-CN': '复制', 'zh-TW': '複製', ja: 'コピー', th: 'คัดลอก', de: 'Kopieren', vi: 'Sao chép', ko: '복사', es: 'Copiar', ms: 'Salin' },
    ctx_paste: { en: 'Paste', 'zh-CN': '粘贴', 'zh-TW': '貼上', ja: '貼り付け', th: 'วาง', de: 'Einfügen', vi: 'Dán', ko: '붙여넣기', es: 'Pegar', ms: 'Tampal' },
    ctx_select_all: { en: 'Select all', 'zh-CN': '全选', 'zh-TW': '全選', ja: 'すべて選択', th: 'เลือกทั้งหมด', de: 'Alles auswählen', vi: 'Chọn tất cả', ko: '모두 선택', es: 'Seleccionar todo', ms: 'Pilih semua' },
    zoom_out: { en: 'Zoom out', 'zh-CN': '缩小', 'zh-TW': '縮小', ja: '縮小', th: 'ย่อ', de: 'Verkleinern', vi: 'Thu nhỏ', ko: '축소', es: 'Alejar', ms: 'Zum keluar' },
    zoom_in: { en: 'Zoom in', 'zh-CN': '放大', 'zh-TW': '放大', ja: '拡大', th: 'ขยาย', de: 'Vergrößern', vi: 'Phóng to', ko: '확대', es: 'Acercar', ms: 'Zum masuk' },
    zoom_reset: { en: 'Reset', 'zh-CN': '重置', 'zh-TW': '重設', ja: 'リセット', th: 'รีเซ็ต', de: 'Zurücksetzen', vi: 'Đặt lại', ko: '초기화', es: 'Restablecer', ms: 'Set semula' },
    zoom_reset_tip: { en: 'Reset zoom', 'zh-CN': '重置缩放', 'zh-TW': '重設縮放', ja: 'ズームをリセット', th: 'รีเซ็ตการซูม', de: 'Zoom zurücksetzen', vi: 'Đặt lại thu phóng', ko: '확대/축소 초기화', es: 'Restablecer zoom', ms: 'Set semula zum' },
    label_zoom: { en: 'Zoom', 'zh-CN': '缩放', 'zh-TW': '縮放', ja: 'ズーム', th: 'ซูม', de: 'Zoom', vi: 'Thu phóng', ko: '확대/축소', es: 'Zoom', ms: 'Zum' },
    label_text_menu: { en: 'Edit menu', 'zh-CN': '编辑菜单', 'zh-TW': '編輯選單', ja: '編集メニュー', th: 'เมนูแก้ไข', de: 'Bearbeitungsmenü', vi: 'Menu chỉnh sửa', ko: '편집 메뉴', es: 'Menú de edición', ms: 'Menu sunting' },
  },
};
