#pragma once

namespace app {

// Registers the panel's own controls (the data view) with the dialog layer of the toolkit this
// program is built with, by their class names. A program calls it before it builds a page;
// calling it again changes nothing.
void RegisterControls();

} // namespace app
