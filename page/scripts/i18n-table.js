// Interface texts. Each row lists one text per language, in the order of `langs`.
const I18nTable = {
  langs: ['en', 'zh-CN', 'zh-TW', 'ja', 'th', 'de', 'vi', 'ko', 'es', 'ms'],
  names: ['English', '简体中文', '繁體中文', '日本語', 'ภาษาไทย', 'Deutsch', 'Tiếng Việt', '한국어', 'Español', 'Bahasa Melayu'],
  texts: {
    tab_chat: ['◇ Chat', '◇ 聊天', '◇ 聊天', '◇ チャット', '◇ แชท', '◇ Chat', '◇ Trò chuyện', '◇ 채팅', '◇ Chat', '◇ Sembang'],
    tab_settings: ['⚙️ Settings', '⚙️ 设定', '⚙️ 設定', '⚙️ 設定', '⚙️ การตั้งค่า', '⚙️ Einstellungen', '⚙️ Cài đặt', '⚙️ 설정', '⚙️ Ajustes', '⚙️ Tetapan'],
    tab_about: ['ℹ️ About', 'ℹ️ 关于', 'ℹ️ 關於', 'ℹ️ 概要', 'ℹ️ เกี่ยวกับ', 'ℹ️ Über', 'ℹ️ Giới thiệu', 'ℹ️ 정보', 'ℹ️ Acerca de', 'ℹ️ Perihal'],
    about_info_title: ['ℹ️ About Corvane AI', 'ℹ️ 关于 Corvane AI', 'ℹ️ 關於 Corvane AI', 'ℹ️ Corvane AI について', 'ℹ️ เกี่ยวกับ Corvane AI', 'ℹ️ Über Corvane AI', 'ℹ️ Giới thiệu Corvane AI', 'ℹ️ Corvane AI 정보', 'ℹ️ Acerca de Corvane AI', 'ℹ️ Perihal Corvane AI'],
    about_description_text: [
      'Corvane AI is an intelligent Agent running in the VS Code environment. It supports free switching between mainstream models like Claude, ChatGPT, Gemini and more, with full contextual continuous conversation capabilities. Through integration with the GitHub Copilot ecosystem, users can choose the right model for their needs.\n\n' +
      'Each model switch costs only one credit. Once switched, you can continue using the current model without additional charges.\n\n' +
      'Whether it\'s AI programming, knowledge Q&A, content creation, or daily planning, Corvane AI integrates into your workflow as a persistent collaborative agent. Making model selection freer, costs more controllable, and AI closer to real-world use cases.',
      'Corvane AI 是一个运行于 VS Code 环境中的智能 Agent。它支持在 Claude、ChatGPT、Gemini 等主流模型之间自由切换，并具备完整的上下文连续对话能力。通过接入 GitHub Copilot 生态，用户可以根据需求选择合适的模型进行使用。\n\n' +
      '每次模型切换仅消耗一次积分，切换完成即可在当前模型下持续使用，无需重复消耗。\n\n' +
      '无论是 AI 编程、知识问答、内容创作，还是日常规划，Corvane AI 都作为一个持续协作的智能体融入你的工作流程。让模型选择更自由，让成本更可控，让 AI 更贴近真实使用场景。',
      'Corvane AI 是一個執行於 VS Code 環境中的智慧 Agent。它支援在 Claude、ChatGPT、Gemini 等主流模型之間自由切換，並具備完整的上下文連續對話能力。透過接入 GitHub Copilot 生態系，使用者可以依需求選擇合適的模型使用。\n\n' +
      '每次模型切換僅消耗一次點數，切換完成即可在目前模型下持續使用，無需重複消耗。\n\n' +
      '無論是 AI 程式設計、知識問答、內容創作，還是日常規劃，Corvane AI 都作為一個持續協作的智慧體融入你的工作流程。讓模型選擇更自由，讓成本更可控，讓 AI 更貼近真實使用情境。',
      'Corvane AI は VS Code 環境で動作するインテリジェントな Agent です。Claude、ChatGPT、Gemini などの主要モデルを自由に切り替えることができ、文脈を保った連続的な対話に完全対応しています。GitHub Copilot エコシステムとの連携により、用途に合ったモデルを選んで利用できます。\n\n' +
      'モデルの切り替えで消費されるクレジットは 1 回分だけです。切り替えた後は、追加の消費なしで現在のモデルを使い続けられます。\n\n' +
      'AI プログラミング、ナレッジ Q&A、コンテンツ制作から日々の計画づくりまで、Corvane AI は継続的に協働するエージェントとしてあなたのワークフローに溶け込みます。モデル選びをより自由に、コストをより管理しやすく、AI をより実際の利用シーンに近づけます。',
      'Corvane AI คือ Agent อัจฉริยะที่ทำงานในสภาพแวดล้อมของ VS Code รองรับการสลับระหว่างโมเดลหลักอย่าง Claude, ChatGPT, Gemini และอื่น ๆ ได้อย่างอิสระ พร้อมความสามารถในการสนทนาต่อเนื่องโดยคงบริบทไว้ครบถ้วน ด้วยการเชื่อมต่อกับระบบนิเวศของ GitHub Copilot ผู้ใช้จึงเลือกโมเดลที่เหมาะกับความต้องการของตนได้\n\n' +
      'การสลับโมเดลแต่ละครั้งใช้เครดิตเพียงหนึ่งหน่วย เมื่อสลับแล้วคุณสามารถใช้โมเดลปัจจุบันต่อไปได้โดยไม่เสียค่าใช้จ่ายเพิ่ม\n\n' +
      'ไม่ว่าจะเป็นการเขียนโปรแกรมด้วย AI การถามตอบความรู้ การสร้างสรรค์เนื้อหา หรือการวางแผนในชีวิตประจำวัน Corvane AI จะผสานเข้ากับเวิร์กโฟลว์ของคุณในฐานะเอเจนต์ที่ทำงานร่วมกับคุณอย่างต่อเนื่อง ทำให้การเลือกโมเดลอิสระยิ่งขึ้น ควบคุมค่าใช้จ่ายได้ดีขึ้น และนำ AI เข้าใกล้การใช้งานจริงมากขึ้น',
      'Corvane AI ist ein intelligenter Agent, der in der VS-Code-Umgebung läuft. Er unterstützt den freien Wechsel zwischen gängigen Modellen wie Claude, ChatGPT, Gemini und weiteren und führt durchgehende Gespräche mit vollem Kontext. Durch die Einbindung in das GitHub-Copilot-Ökosystem können Nutzer das passende Modell für ihren Bedarf wählen.\n\n' +
      'Jeder Modellwechsel kostet nur ein Guthaben. Nach dem Wechsel können Sie das aktuelle Modell ohne weitere Kosten weiter nutzen.\n\n' +
      'Ob KI-Programmierung, Wissensfragen, Inhaltserstellung oder Tagesplanung – Corvane AI fügt sich als dauerhaft mitarbeitender Agent in Ihren Arbeitsablauf ein. Für eine freiere Modellwahl, besser planbare Kosten und eine KI, die näher an der Praxis ist.',
      'Corvane AI là một Agent thông minh chạy trong môi trường VS Code. Nó cho phép chuyển đổi tự do giữa các mô hình phổ biến như Claude, ChatGPT, Gemini và nhiều mô hình khác, với khả năng hội thoại liên tục giữ trọn ngữ cảnh. Nhờ tích hợp với hệ sinh thái GitHub Copilot, người dùng có thể chọn mô hình phù hợp với nhu cầu của mình.\n\n' +
      'Mỗi lần chuyển mô hình chỉ tốn một tín dụng. Sau khi chuyển, bạn có thể tiếp tục dùng mô hình hiện tại mà không tốn thêm phí.\n\n' +
      'Dù là lập trình với AI, hỏi đáp kiến thức, sáng tạo nội dung hay lập kế hoạch hằng ngày, Corvane AI hòa vào quy trình làm việc của bạn như một tác tử cộng tác lâu dài. Giúp việc chọn mô hình tự do hơn, chi phí dễ kiểm soát hơn và AI gần hơn với nhu cầu thực tế.',
      'Corvane AI는 VS Code 환경에서 실행되는 지능형 Agent입니다. Claude, ChatGPT, Gemini 등 주요 모델 사이를 자유롭게 전환할 수 있으며, 맥락을 온전히 유지하는 연속 대화 기능을 갖추고 있습니다. GitHub Copilot 생태계와의 연동을 통해 사용자는 필요에 맞는 모델을 선택해 사용할 수 있습니다.\n\n' +
      '모델을 전환할 때마다 크레딧은 한 번만 소모됩니다. 전환한 뒤에는 추가 비용 없이 현재 모델을 계속 사용할 수 있습니다.\n\n' +
      'AI 프로그래밍, 지식 Q&A, 콘텐츠 제작부터 일상 계획까지, Corvane AI는 꾸준히 협업하는 에이전트로서 여러분의 워크플로에 자연스럽게 녹아듭니다. 모델 선택은 더 자유롭게, 비용은 더 예측 가능하게, AI는 실제 사용 환경에 더 가깝게.',
      'Corvane AI es un Agent inteligente que se ejecuta en el entorno de VS Code. Permite cambiar libremente entre los principales modelos, como Claude, ChatGPT, Gemini y otros, y mantiene conversaciones continuas con todo su contexto. Gracias a su integración con el ecosistema de GitHub Copilot, los usuarios pueden elegir el modelo adecuado para sus necesidades.\n\n' +
      'Cada cambio de modelo cuesta solo un crédito. Una vez cambiado, puedes seguir usando el modelo actual sin cargos adicionales.\n\n' +
      'Ya sea programación con IA, preguntas y respuestas, creación de contenido o planificación diaria, Corvane AI se integra en tu flujo de trabajo como un agente colaborativo permanente. Para que elegir modelo sea más libre, los costes más controlables y la IA esté más cerca de los casos de uso reales.',
      'Corvane AI ialah Agent pintar yang berjalan dalam persekitaran VS Code. Ia menyokong pertukaran bebas antara model arus perdana seperti Claude, ChatGPT, Gemini dan banyak lagi, dengan keupayaan perbualan berterusan yang mengekalkan konteks sepenuhnya. Melalui integrasi dengan ekosistem GitHub Copilot, pengguna boleh memilih model yang sesuai dengan keperluan mereka.\n\n' +
      'Setiap pertukaran model hanya menggunakan satu kredit. Selepas bertukar, anda boleh terus menggunakan model semasa tanpa caj tambahan.\n\n' +
      'Sama ada pengaturcaraan AI, soal jawab pengetahuan, penciptaan kandungan atau perancangan harian, Corvane AI menyatu dalam aliran kerja anda sebagai ejen kolaboratif yang berterusan. Menjadikan pilihan model lebih bebas, kos lebih terkawal dan AI lebih dekat dengan kegunaan sebenar.'
    ],
    tab_history: ['📋 History', '📋 历史', '📋 歷史', '📋 履歴', '📋 ประวัติ', '📋 Verlauf', '📋 Lịch sử', '📋 기록', '📋 Historial', '📋 Sejarah'],
    new_chat: ['✏️ New Chat', '✏️ 发起新对话', '✏️ 發起新對話', '✏️ 新しいチャット', '✏️ แชทใหม่', '✏️ Neuer Chat', '✏️ Cuộc trò chuyện mới', '✏️ 새 채팅', '✏️ Nuevo chat', '✏️ Sembang baharu'],
    clear_history: ['Clear History', '清空历史', '清空歷史', '履歴を消去', 'ล้างประวัติ', 'Verlauf löschen', 'Xóa lịch sử', '기록 지우기', 'Borrar historial', 'Kosongkan sejarah'],
    welcome_title: ['How can I help you?', '有什么可以帮忙的？', '有什麼可以幫忙的？', '何かお手伝いできることはありますか？', 'มีอะไรให้ช่วยไหม?', 'Wie kann ich helfen?', 'Tôi có thể giúp gì cho bạn?', '무엇을 도와드릴까요?', '¿En qué puedo ayudarte?', 'Apa yang boleh saya bantu?'],
    ph_message: ['Type a message...', '输入消息...', '輸入訊息...', 'メッセージを入力...', 'พิมพ์ข้อความ...', 'Nachricht eingeben...', 'Nhập tin nhắn...', '메시지를 입력하세요...', 'Escribe un mensaje...', 'Taip mesej...'],
    ph_question: ['Type your question here...', '在这里输入问题...', '在這裡輸入問題...', 'ここに質問を入力...', 'พิมพ์คำถามที่นี่...', 'Frage hier eingeben...', 'Nhập câu hỏi tại đây...', '여기에 질문을 입력하세요...', 'Escribe tu pregunta aquí...', 'Taip soalan anda di sini...'],
    ph_history_readonly: ['History (read-only)', '历史对话（只读）', '歷史對話（唯讀）', '履歴（読み取り専用）', 'ประวัติ (อ่านอย่างเดียว)', 'Verlauf (schreibgeschützt)', 'Lịch sử (chỉ đọc)', '기록 (읽기 전용)', 'Historial (solo lectura)', 'Sejarah (baca sahaja)'],
    btn_send: ['Send (Ctrl+Enter)', '发送 (Ctrl+Enter)', '傳送 (Ctrl+Enter)', '送信 (Ctrl+Enter)', 'ส่ง (Ctrl+Enter)', 'Senden (Strg+Enter)', 'Gửi (Ctrl+Enter)', '보내기 (Ctrl+Enter)', 'Enviar (Ctrl+Enter)', 'Hantar (Ctrl+Enter)'],
    btn_stop: ['Stop current task', '停止当前任务', '停止目前任務', '現在のタスクを停止', 'หยุดงานปัจจุบัน', 'Aktuelle Aufgabe stoppen', 'Dừng tác vụ hiện tại', '현재 작업 중지', 'Detener la tarea actual', 'Hentikan tugas semasa'],
    btn_attach: ['Add attachment', '添加附件', '新增附件', '添付ファイルを追加', 'เพิ่มไฟล์แนบ', 'Anhang hinzufügen', 'Thêm tệp đính kèm', '첨부 파일 추가', 'Añadir adjunto', 'Tambah lampiran'],
    ai_report: ['⚡ AI Report', '⚡ AI 即时报告', '⚡ AI 即時報告', '⚡ AI レポート', '⚡ รายงานจาก AI', '⚡ KI-Bericht', '⚡ Báo cáo AI', '⚡ AI 보고서', '⚡ Informe de la IA', '⚡ Laporan AI'],
    auto_minimize: ['Minimize after submit', '提交后最小化', '提交後最小化', '送信後に最小化', 'ย่อหน้าต่างหลังส่ง', 'Nach dem Senden minimieren', 'Thu nhỏ sau khi gửi', '제출 후 최소화', 'Minimizar tras enviar', 'Kecilkan selepas hantar'],
    s_interface: ['Interface Settings', '介面设定', '介面設定', 'インターフェース設定', 'การตั้งค่าอินเทอร์เฟซ', 'Oberfläche', 'Cài đặt giao diện', '인터페이스 설정', 'Ajustes de interfaz', 'Tetapan antara muka'],
    s_notification: ['Notification Settings', '通知设定', '通知設定', '通知設定', 'การตั้งค่าการแจ้งเตือน', 'Benachrichtigungen', 'Cài đặt thông báo', '알림 설정', 'Ajustes de notificaciones', 'Tetapan pemberitahuan'],
    s_vscode: ['VS Code Settings', 'VS Code 设定', 'VS Code 設定', 'VS Code 設定', 'การตั้งค่า VS Code', 'VS-Code-Einstellungen', 'Cài đặt VS Code', 'VS Code 설정', 'Ajustes de VS Code', 'Tetapan VS Code'],
    s_chat_style: ['Chat Style', '对话风格', '對話風格', 'チャットスタイル', 'รูปแบบแชท', 'Chat-Stil', 'Kiểu trò chuyện', '채팅 스타일', 'Estilo de chat', 'Gaya sembang'],
    s_chat_style_desc: ['Select display style', '选择工作区的显示风格', '選擇工作區的顯示風格', '表示スタイルを選択', 'เลือกรูปแบบการแสดงผล', 'Darstellungsstil wählen', 'Chọn kiểu hiển thị', '표시 스타일 선택', 'Selecciona el estilo de visualización', 'Pilih gaya paparan'],
    s_theme: ['Theme', '主题风格', '主題風格', 'テーマ', 'ธีม', 'Design', 'Chủ đề', '테마', 'Tema', 'Tema'],
    s_theme_desc: ['Free theme · Auto light/dark', '自由主题 · 自动适配明暗配色', '自由主題 · 自動適配明暗配色', '自由なテーマ · 明暗を自動調整', 'ธีมอิสระ · ปรับโทนสว่าง/มืดอัตโนมัติ', 'Freie Farbwahl · Hell/Dunkel automatisch', 'Chủ đề tự do · Tự động sáng/tối', '자유 테마 · 밝기 자동 조정', 'Tema libre · Claro/oscuro automático', 'Tema bebas · Cerah/gelap automatik'],
    s_sound: ['Sound Notification', '音效通知', '音效通知', 'サウンド通知', 'เสียงแจ้งเตือน', 'Tonbenachrichtigung', 'Thông báo âm thanh', '소리 알림', 'Notificación sonora', 'Pemberitahuan bunyi'],
    s_sound_desc: ['Play sound on AI response', 'AI 返回时播放提示音', 'AI 回覆時播放提示音', 'AI の応答時に音を鳴らす', 'เล่นเสียงเมื่อ AI ตอบกลับ', 'Ton abspielen, wenn die KI antwortet', 'Phát âm thanh khi AI phản hồi', 'AI 응답 시 소리 재생', 'Reproducir un sonido cuando responda la IA', 'Mainkan bunyi apabila AI membalas'],
    s_sound_type: ['Notification Sound', '提示音效', '提示音效', '通知音', 'ประเภทเสียงแจ้งเตือน', 'Benachrichtigungston', 'Âm báo', '알림음', 'Sonido de notificación', 'Bunyi pemberitahuan'],
    s_sound_type_desc: ['Select notification sound type', '选择 AI 返回时的提示音类型', '選擇 AI 回覆時的提示音類型', '通知音の種類を選択', 'เลือกประเภทเสียงที่เล่นเมื่อ AI ตอบกลับ', 'Art des Benachrichtigungstons wählen', 'Chọn loại âm báo', '알림음 종류 선택', 'Selecciona el tipo de sonido', 'Pilih jenis bunyi pemberitahuan'],
    s_volume: ['Sound Volume', '音效音量', '音效音量', '音量', 'ระดับเสียง', 'Lautstärke', 'Âm lượng', '음량', 'Volumen', 'Kelantangan'],
    s_volume_desc: ['Notification volume (0-100)', '通知音效音量 (0-100)', '通知音效音量 (0-100)', '通知音の音量 (0-100)', 'ระดับเสียงแจ้งเตือน (0-100)', 'Lautstärke der Benachrichtigung (0-100)', 'Âm lượng thông báo (0-100)', '알림 음량 (0-100)', 'Volumen de la notificación (0-100)', 'Kelantangan pemberitahuan (0-100)'],
    s_auto_approve: ['⚠️ Auto-approve tool calls', '⚠️ 自动批准工具调用', '⚠️ 自動核准工具呼叫', '⚠️ ツール呼び出しを自動承認', '⚠️ อนุมัติการเรียกใช้เครื่องมืออัตโนมัติ', '⚠️ Tool-Aufrufe automatisch genehmigen', '⚠️ Tự động phê duyệt lệnh gọi công cụ', '⚠️ 도구 호출 자동 승인', '⚠️ Aprobar automáticamente las llamadas a herramientas', '⚠️ Luluskan panggilan alat secara automatik'],
    s_auto_approve_desc: [
      'When enabled, all AI tool calls will be auto-approved without confirmation.',
      '开启后 AI 调用的所有工具（如读写文件、执行命令等）将自动批准，不再弹出确认框。',
      '開啟後 AI 呼叫的所有工具（如讀寫檔案、執行命令等）將自動核准，不再彈出確認框。',
      '有効にすると、AI によるすべてのツール呼び出し（ファイルの読み書きやコマンドの実行など）が確認なしで自動承認されます。',
      'เมื่อเปิดใช้ การเรียกใช้เครื่องมือทั้งหมดของ AI (เช่น อ่าน/เขียนไฟล์ หรือรันคำสั่ง) จะได้รับการอนุมัติอัตโนมัติโดยไม่ต้องยืนยัน',
      'Wenn aktiviert, werden alle Tool-Aufrufe der KI ohne Rückfrage automatisch genehmigt.',
      'Khi bật, mọi lệnh gọi công cụ của AI sẽ được tự động phê duyệt mà không cần xác nhận.',
      '켜면 AI의 모든 도구 호출(파일 읽기·쓰기, 명령 실행 등)이 확인 없이 자동으로 승인됩니다.',
      'Si se activa, todas las llamadas a herramientas de la IA se aprobarán automáticamente sin confirmación.',
      'Apabila didayakan, semua panggilan alat oleh AI akan diluluskan secara automatik tanpa pengesahan.'
    ],
    s_auto_approve_warn: [
      '⚠ Warning: AI can perform any action without your confirmation!',
      '⚠ 警告：这意味着 AI 可以在没有你确认的情况下执行任意操作！',
      '⚠ 警告：這意味著 AI 可以在沒有你確認的情況下執行任意操作！',
      '⚠ 警告：AI があなたの確認なしにあらゆる操作を実行できるようになります！',
      '⚠ คำเตือน: AI จะดำเนินการใดก็ได้โดยไม่ต้องได้รับการยืนยันจากคุณ!',
      '⚠ Warnung: Die KI kann dann jede Aktion ohne Ihre Bestätigung ausführen!',
      '⚠ Cảnh báo: AI có thể thực hiện bất kỳ thao tác nào mà không cần bạn xác nhận!',
      '⚠ 경고: AI가 확인 없이 어떤 작업이든 수행할 수 있게 됩니다!',
      '⚠ Advertencia: ¡la IA podrá realizar cualquier acción sin tu confirmación!',
      '⚠ Amaran: AI boleh melakukan sebarang tindakan tanpa pengesahan anda!'
    ],
    s_trusted_only: ['Only enable in fully trusted workspaces.', '请仅在你完全信任的工作区中启用此选项。', '請僅在你完全信任的工作區中啟用此選項。', '完全に信頼できるワークスペースでのみ有効にしてください。', 'โปรดเปิดใช้เฉพาะในพื้นที่ทำงานที่คุณเชื่อถือได้อย่างสมบูรณ์เท่านั้น', 'Nur in vollständig vertrauenswürdigen Arbeitsbereichen aktivieren.', 'Chỉ bật trong không gian làm việc hoàn toàn đáng tin cậy.', '완전히 신뢰할 수 있는 작업 공간에서만 사용하세요.', 'Actívalo solo en espacios de trabajo de total confianza.', 'Dayakan hanya dalam ruang kerja yang dipercayai sepenuhnya.'],
    confirm_auto_approve: [
      '⚠️ Enable auto-approve?\n\nAI will automatically execute all tool calls without your confirmation.\nMake sure you understand the risks.',
      '⚠️ 确定要开启自动批准？\n\n开启后 AI 将可以自动执行所有工具调用，不再需要你的确认。\n请确保你了解风险。',
      '⚠️ 確定要開啟自動核准？\n\n開啟後 AI 將可以自動執行所有工具呼叫，不再需要你的確認。\n請確保你了解風險。',
      '⚠️ 自動承認を有効にしますか？\n\nAI があなたの確認なしにすべてのツール呼び出しを自動で実行します。\nリスクを理解したうえで有効にしてください。',
      '⚠️ เปิดใช้การอนุมัติอัตโนมัติหรือไม่?\n\nAI จะเรียกใช้เครื่องมือทั้งหมดโดยอัตโนมัติโดยไม่ต้องได้รับการยืนยันจากคุณ\nโปรดตรวจสอบให้แน่ใจว่าคุณเข้าใจความเสี่ยง',
      '⚠️ Automatische Genehmigung aktivieren?\n\nDie KI führt dann alle Tool-Aufrufe ohne Ihre Bestätigung aus.\nStellen Sie sicher, dass Sie die Risiken verstehen.',
      '⚠️ Bật tự động phê duyệt?\n\nAI sẽ tự động thực hiện mọi lệnh gọi công cụ mà không cần bạn xác nhận.\nHãy chắc chắn rằng bạn hiểu rõ rủi ro.',
      '⚠️ 자동 승인을 켜시겠습니까?\n\nAI가 확인 없이 모든 도구 호출을 자동으로 실행합니다.\n위험을 충분히 이해했는지 확인하세요.',
      '⚠️ ¿Activar la aprobación automática?\n\nLa IA ejecutará automáticamente todas las llamadas a herramientas sin tu confirmación.\nAsegúrate de entender los riesgos.',
      '⚠️ Dayakan kelulusan automatik?\n\nAI akan melaksanakan semua panggilan alat secara automatik tanpa pengesahan anda.\nPastikan anda memahami risikonya.'
    ],
    btn_save: ['✅ Apply & Save', '✅ 应用并保存', '✅ 套用並儲存', '✅ 適用して保存', '✅ ใช้และบันทึก', '✅ Übernehmen & speichern', '✅ Áp dụng và lưu', '✅ 적용 및 저장', '✅ Aplicar y guardar', '✅ Guna & simpan'],
    theme_dark: ['🌙 Dark', '🌙 深色', '🌙 深色', '🌙 ダーク', '🌙 มืด', '🌙 Dunkel', '🌙 Tối', '🌙 다크', '🌙 Oscuro', '🌙 Gelap'],
    theme_black: ['⬛ Black', '⬛ 黑色', '⬛ 黑色', '⬛ ブラック', '⬛ ดำ', '⬛ Schwarz', '⬛ Đen', '⬛ 블랙', '⬛ Negro', '⬛ Hitam'],
    theme_light: ['☀️ Light', '☀️ 浅色', '☀️ 淺色', '☀️ ライト', '☀️ สว่าง', '☀️ Hell', '☀️ Sáng', '☀️ 라이트', '☀️ Claro', '☀️ Cerah'],
    style_classic: ['💻 Classic (Split)', '💻 经典 (分屏)', '💻 經典 (分割畫面)', '💻 クラシック (分割)', '💻 คลาสสิก (แบ่งจอ)', '💻 Klassisch (geteilt)', '💻 Cổ điển (chia đôi)', '💻 클래식 (분할)', '💻 Clásico (dividido)', '💻 Klasik (belah dua)'],
    style_chat: ['💬 Chat (Bubbles)', '💬 对话 (聊天气泡)', '💬 對話 (聊天氣泡)', '💬 チャット (吹き出し)', '💬 แชท (บับเบิล)', '💬 Chat (Sprechblasen)', '💬 Trò chuyện (bong bóng)', '💬 채팅 (말풍선)', '💬 Chat (burbujas)', '💬 Sembang (gelembung)'],
    msg_sent: ['✅ Message sent!', '✅ 信息已发送！', '✅ 訊息已傳送！', '✅ 送信しました！', '✅ ส่งข้อความแล้ว!', '✅ Nachricht gesendet!', '✅ Đã gửi tin nhắn!', '✅ 메시지를 보냈습니다!', '✅ ¡Mensaje enviado!', '✅ Mesej dihantar!'],
    msg_queued: ['📨 Message queued!', '📨 消息已暂存！', '📨 訊息已暫存！', '📨 メッセージを一時保存しました！', '📨 พักข้อความไว้แล้ว!', '📨 Nachricht zwischengespeichert!', '📨 Đã lưu tạm tin nhắn!', '📨 메시지를 임시 저장했습니다!', '📨 ¡Mensaje en cola!', '📨 Mesej disimpan sementara!'],
    msg_queued_detail: ['AI will receive your message on next connection', 'AI 下次连接时将自动收到您的消息', 'AI 下次連線時將自動收到您的訊息', 'AI は次回の接続時にこのメッセージを受け取ります', 'AI จะได้รับข้อความของคุณเมื่อเชื่อมต่อครั้งถัดไป', 'Die KI erhält Ihre Nachricht bei der nächsten Verbindung', 'AI sẽ nhận được tin nhắn của bạn ở lần kết nối tiếp theo', 'AI가 다음에 연결될 때 메시지를 받게 됩니다', 'La IA recibirá tu mensaje en la próxima conexión', 'AI akan menerima mesej anda pada sambungan seterusnya'],
    msg_send_fail: ['Send failed, please retry', '发送失败，请重试', '傳送失敗，請重試', '送信に失敗しました。もう一度お試しください', 'ส่งไม่สำเร็จ โปรดลองอีกครั้ง', 'Senden fehlgeschlagen, bitte erneut versuchen', 'Gửi thất bại, vui lòng thử lại', '전송에 실패했습니다. 다시 시도하세요', 'Error al enviar, inténtalo de nuevo', 'Gagal menghantar, sila cuba lagi'],
    upload_label: ['📎 Attachments (optional - images, PDF, Excel, ZIP, etc.)', '📎 附件 (可选 - 支持图片、PDF、表格、ZIP等)', '📎 附件 (選填 - 支援圖片、PDF、表格、ZIP 等)', '📎 添付ファイル (任意 - 画像、PDF、Excel、ZIP など)', '📎 ไฟล์แนบ (ไม่บังคับ - รูปภาพ, PDF, Excel, ZIP ฯลฯ)', '📎 Anhänge (optional – Bilder, PDF, Excel, ZIP usw.)', '📎 Tệp đính kèm (tùy chọn - hình ảnh, PDF, Excel, ZIP, v.v.)', '📎 첨부 파일 (선택 - 이미지, PDF, Excel, ZIP 등)', '📎 Adjuntos (opcional: imágenes, PDF, Excel, ZIP, etc.)', '📎 Lampiran (pilihan - imej, PDF, Excel, ZIP, dll.)'],
    upload_click: ['Click to select', '点击选择', '點擊選擇', 'クリックして選択', 'คลิกเพื่อเลือก', 'Zum Auswählen klicken', 'Nhấp để chọn', '클릭하여 선택', 'Haz clic para seleccionar', 'Klik untuk memilih'],
    upload_drag: ['drag & drop files', '拖拽文件', '拖曳檔案', 'ファイルをドラッグ＆ドロップ', 'ลากและวางไฟล์', 'Dateien ziehen', 'kéo và thả tệp', '파일을 끌어다 놓기', 'arrastra y suelta archivos', 'seret & lepas fail'],
    upload_to: ['to this area', '到此区域', '到此區域', 'このエリアへ', 'มายังพื้นที่นี้', 'in diesen Bereich', 'vào khu vực này', '이 영역으로', 'en esta zona', 'ke kawasan ini'],
    upload_formats: ['Supports images, PDF, Excel, Word, ZIP and more', '支持图片、PDF、Excel、Word、ZIP等常见文件格式', '支援圖片、PDF、Excel、Word、ZIP 等常見檔案格式', '画像、PDF、Excel、Word、ZIP などの一般的な形式に対応', 'รองรับรูปภาพ, PDF, Excel, Word, ZIP และอื่น ๆ', 'Unterstützt Bilder, PDF, Excel, Word, ZIP und mehr', 'Hỗ trợ hình ảnh, PDF, Excel, Word, ZIP và nhiều định dạng khác', '이미지, PDF, Excel, Word, ZIP 등 일반 파일 형식 지원', 'Admite imágenes, PDF, Excel, Word, ZIP y más', 'Menyokong imej, PDF, Excel, Word, ZIP dan banyak lagi'],
    back_to_chat: ['← Back to Chat', '← 返回聊天', '← 返回聊天', '← チャットに戻る', '← กลับไปที่แชท', '← Zurück zum Chat', '← Quay lại trò chuyện', '← 채팅으로 돌아가기', '← Volver al chat', '← Kembali ke sembang'],
    sound_ding: ['🔔 Ding-dong', '🔔 叮咚', '🔔 叮咚', '🔔 ピンポン', '🔔 ติ๊งต่อง', '🔔 Ding-Dong', '🔔 Đinh đoong', '🔔 딩동', '🔔 Din-don', '🔔 Ting-tong'],
    sound_chime: ['🎵 Chords', '🎵 和弦', '🎵 和弦', '🎵 和音', '🎵 คอร์ด', '🎵 Akkorde', '🎵 Hợp âm', '🎵 화음', '🎵 Acordes', '🎵 Kord'],
    sound_bell: ['🔊 Bell', '🔊 铃声', '🔊 鈴聲', '🔊 ベル', '🔊 กระดิ่ง', '🔊 Glocke', '🔊 Chuông', '🔊 벨', '🔊 Campana', '🔊 Loceng'],
    sound_bubble: ['💧 Bubble', '💧 气泡', '💧 氣泡', '💧 バブル', '💧 ฟองอากาศ', '💧 Blubbern', '💧 Bong bóng', '💧 버블', '💧 Burbuja', '💧 Gelembung'],
    sound_success: ['✅ Success', '✅ 成功', '✅ 成功', '✅ 完了', '✅ สำเร็จ', '✅ Erfolg', '✅ Thành công', '✅ 성공', '✅ Éxito', '✅ Berjaya'],
    sound_alert: ['⚡ Alert', '⚡ 警示', '⚡ 警示', '⚡ アラート', '⚡ เตือนภัย', '⚡ Warnton', '⚡ Cảnh báo', '⚡ 경고음', '⚡ Alerta', '⚡ Amaran'],
    btn_preview: ['▶ Preview', '▶ 试听', '▶ 試聽', '▶ 試聴', '▶ ฟังตัวอย่าง', '▶ Anhören', '▶ Nghe thử', '▶ 미리 듣기', '▶ Escuchar', '▶ Dengar'],
    msg_sent_page: ['Message sent! You can close this page.', '信息已发送！您可以关闭此页面。', '訊息已傳送！您可以關閉此頁面。', '送信しました！このページは閉じてかまいません。', 'ส่งข้อความแล้ว! คุณปิดหน้านี้ได้เลย', 'Nachricht gesendet! Sie können diese Seite schließen.', 'Đã gửi tin nhắn! Bạn có thể đóng trang này.', '메시지를 보냈습니다! 이 페이지를 닫아도 됩니다.', '¡Mensaje enviado! Puedes cerrar esta página.', 'Mesej dihantar! Anda boleh menutup halaman ini.'],
    connected: ['Connected', '已连接', '已連線', '接続済み', 'เชื่อมต่อแล้ว', 'Verbunden', 'Đã kết nối', '연결됨', 'Conectado', 'Disambungkan'],
    processing: ['Processing', '处理中', '處理中', '処理中', 'กำลังประมวลผล', 'In Bearbeitung', 'Đang xử lý', '처리 중', 'Procesando', 'Sedang diproses'],
    standby: ['Standby', '待命中', '待命中', '待機中', 'สแตนด์บาย', 'Bereitschaft', 'Đang chờ', '대기 중', 'En espera', 'Bersedia'],
    pending: ['Pending', '待发送', '待傳送', '送信待ち', 'รอส่ง', 'Ausstehend', 'Chờ gửi', '전송 대기', 'Pendiente', 'Menunggu'],
    disconnected: ['Disconnected', '未连接', '未連線', '未接続', 'ไม่ได้เชื่อมต่อ', 'Getrennt', 'Mất kết nối', '연결 끊김', 'Desconectado', 'Terputus'],
    fetch_note: [
      'Note: "Fetch webpage" requires clicking Allow the first time. This is a VS Code security mechanism.',
      '注：「抓取网页」需首次点击 Allow 后自动记住，这是 VS Code 的安全机制。',
      '註：「擷取網頁」需首次點擊 Allow 後自動記住，這是 VS Code 的安全機制。',
      '注：「Web ページの取得」は初回のみ Allow をクリックする必要があります。これは VS Code のセキュリティ機構です。',
      'หมายเหตุ: "ดึงหน้าเว็บ" ต้องคลิก Allow ในครั้งแรก ซึ่งเป็นกลไกความปลอดภัยของ VS Code',
      'Hinweis: „Webseite abrufen“ muss beim ersten Mal mit Allow bestätigt werden. Das ist ein Sicherheitsmechanismus von VS Code.',
      'Lưu ý: "Tải trang web" cần nhấp Allow ở lần đầu tiên. Đây là cơ chế bảo mật của VS Code.',
      '참고: "웹 페이지 가져오기"는 처음에 한 번 Allow를 클릭해야 합니다. 이는 VS Code의 보안 메커니즘입니다.',
      'Nota: "Obtener página web" requiere pulsar Allow la primera vez. Es un mecanismo de seguridad de VS Code.',
      'Nota: "Ambil halaman web" memerlukan klik Allow pada kali pertama. Ini ialah mekanisme keselamatan VS Code.'
    ]
  },
};
