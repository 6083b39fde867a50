// The whole I/O contract in one include.
#pragma once

#include "io/iinitialize.h"
#include "io/iio.h"
#include "io/io_ids.h"
#include "io/ireadobject.h"
#include "io/iwrite.h"
#include "io/qoriomanager.h"
#include "io/qorutilsobject.h"
