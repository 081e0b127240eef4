#pragma once
#include <tcl.h>
