// The toolkit's own texts (print preview, stock buttons, its dialogs) in
// Chinese, as the program's windows are, whatever the session's language.
#pragma once

namespace vy::ui {

// Loads the toolkit's Chinese catalogue (wxstd of the installed wxWidgets);
// false when none is installed, and the toolkit then stays in English.
bool UseToolkitChinese();

}  // namespace vy::ui
