/*
 * Keeps a reference to the layer, which must therefore outlive the command.
 */
#include "widgets/curves/GraphCommandBase.h"

namespace tarvik {

GraphCommandBase::GraphCommandBase(TLLayerGraph& graphLayer) : wxCommand(false, wxEmptyString), layer(graphLayer) {}

} // namespace tarvik
