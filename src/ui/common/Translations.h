#pragma once
// Qt's own texts (standard buttons, the file and colour dialogs) in
// Japanese, like every other text of the program.
namespace Translations {
// Loads Qt's Japanese translation into the running application; call once,
// after the application object exists and before the first window. False
// when the translation is not installed (the texts then stay English).
bool installQtJapanese();
} // namespace Translations
