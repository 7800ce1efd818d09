#pragma once
// What every terminal window's root view is built of besides its pane: the title bar, the tab strip, the
// drawer with its divider, the status bar, the footer, the toast and the modal overlays (widget picker,
// slot settings). Installed once by the application into ContentView's hooks.
class QuorTermApp;

namespace WindowParts {

void install(QuorTermApp& app);

} // namespace WindowParts
