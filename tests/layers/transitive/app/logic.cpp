// A display-free source of the window that reaches Tcl through a header.
#include "app/view.hpp"
