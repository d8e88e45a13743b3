/*
 * Turns a selector number into a call of one virtual handler and passes the answer back through a
 * pointer. A derived class's override runs where there is one; the handlers here ignore the record
 * and answer 0, so a plug-in overrides just the steps it needs.
 */
#include "app/host/CFilterPlugin.h"

#include "host/filter_record.h"

void CFilterPlugin::Dispatch(std::int16_t selector, void* record, std::intptr_t*,
                             std::int16_t* result) {
    std::int16_t answer;
    switch (selector) {
    case kFilterSelectorAbout:
        answer = DoAbout(record);
        break;
    case kFilterSelectorParameters:
        answer = DoParameters(record);
        break;
    case kFilterSelectorPrepare:
        answer = DoPrepare(record);
        break;
    case kFilterSelectorStart:
        answer = DoStart(record);
        break;
    case kFilterSelectorContinue:
        answer = DoContinue(record);
        break;
    case kFilterSelectorFinish:
        answer = DoFinish(record);
        break;
    default:
        answer = kResultBadParameters;
        break;
    }
    // A null result only drops the answer; the handler has already run.
    if (result) *result = answer;
}

std::int16_t CFilterPlugin::DoAbout(void*) {
    return 0;
}
std::int16_t CFilterPlugin::DoParameters(void*) {
    return 0;
}
std::int16_t CFilterPlugin::DoPrepare(void*) {
    return 0;
}
std::int16_t CFilterPlugin::DoStart(void*) {
    return 0;
}
std::int16_t CFilterPlugin::DoContinue(void*) {
    return 0;
}
std::int16_t CFilterPlugin::DoFinish(void*) {
    return 0;
}
