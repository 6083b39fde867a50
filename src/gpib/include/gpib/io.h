// The whole I/O contract in one include.
#pragma once

#include "gpib/iinitialize.h"
#include "gpib/iio.h"
#include "gpib/io_ids.h"
#include "gpib/ireadobject.h"
#include "gpib/iwrite.h"
#include "gpib/qoriomanager.h"
#include "gpib/qorutilsobject.h"
