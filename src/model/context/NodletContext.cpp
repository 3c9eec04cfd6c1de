#include "model/context/NodletContext.h"

#include "model/module/InputConnection.h"
#include "model/module/Nodlet.h"

namespace tarvik {

void NodletContext::freeRemoved(Nodlet* module)
{
    delete module;
}

void NodletContext::freeRemovedCable(Nodlet& listener, InputConnection* cable)
{
    (void)listener;
    delete cable;
}

} // namespace tarvik
