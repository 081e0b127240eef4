#pragma once
#include "app/toolkit.hpp"
