// Everything a gauge's source needs from the frame, one header per concern:
//   routines.h     the shared routines, the gauge header, the mouse-list pair
//   elements.h     the record kit: child lists, calibration tables, builders
//   mouse_rows.h   the rows of a mouse rectangle list
//   visibility.h   the hidden bit, named groups, lit-set switching
//   named_variables.h  the named variables gauges meet through, and their values
//   light.h        the "Light" variable and its three rules
//   state_words.h  toggles and steps of gauge state words, and callbacks made from them
//   strict_limits.h  strict limits, quiet comparisons and defined truncation
//   readout.h      readout text independent of the host's locale and floating-point state
#pragma once

#include "elements.h"
#include "light.h"
#include "named_variables.h"
#include "strict_limits.h"
#include "mouse_rows.h"
#include "readout.h"
#include "routines.h"
#include "state_words.h"
#include "visibility.h"
