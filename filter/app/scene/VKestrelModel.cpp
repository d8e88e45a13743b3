/*
 * Hands content and id to VCModel; `selectable` keeps its default, so a new model can be picked.
 */
#include "app/scene/VKestrelModel.h"

VKestrelModel::VKestrelModel(const DObject& content, std::uint32_t id) : VCModel(content, id) {}
