/*
 * Sends a model's visit on to VisitObject by default.
 */
#include "framework/VCVisitor.h"

#include "framework/VCModel.h"

void VCVisitor::VisitModel(VCModel& model) {
    VisitObject(model);
}
