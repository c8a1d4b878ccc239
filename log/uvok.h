// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error log model: records, line parser, day numbers, loader and summary builder.

#include "day_number.h"
#include "error_list.h"
#include "error_record.h"
#include "loader.h"
#include "numbers.h"
#include "ranking.h"
#include "summary.h"
