#pragma once

class QCoreApplication;

namespace kv {

// Makes Qt's own texts (message-box buttons, the file dialog) Simplified Chinese: sets the
// default locale to zh_CN and installs Qt's zh_CN translations into `app`. Returns false
// when the translations are not installed; the program then runs with Qt's English texts.
bool installChineseTexts(QCoreApplication& app);

} // namespace kv
