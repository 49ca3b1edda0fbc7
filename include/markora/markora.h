// The whole public API of markora.
#ifndef MARKORA_MARKORA_H
#define MARKORA_MARKORA_H

#include <markora/box.h>
#include <markora/enumerations.h>
#include <markora/interface_brokers.h>
#include <markora/marshallers.h>
#include <markora/page_number_settings.h>
#include <markora/text.h>
#include <markora/text_params.h>

#endif  // MARKORA_MARKORA_H
