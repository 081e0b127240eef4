// An engine file that includes a header of the window.
#include "app/view.hpp"
