#pragma once

// The telemetry decoding core: channel table, hex conversion, frame and log
// decoding, and the BusTime text.
#include "decoder/bus_time.h"
#include "decoder/channels.h"
#include "decoder/frame.h"
#include "decoder/hex.h"
#include "decoder/line_reader.h"
#include "decoder/log_decoder.h"
