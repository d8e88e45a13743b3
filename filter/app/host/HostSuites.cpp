/*
 * Tests the host's property suite, channel-port suite and descriptor parameters, and forwards
 * calls to them once the test passes. A descriptor is read by opening a reader, using it and
 * closing it; it is written by opening a writer, filling it and closing it. Both closing functions
 * also replace the handle held in the descriptor parameters, which is the state the two paths
 * share, so reading has to be finished before the reader is closed. The old handle is released
 * through the handle suite wrapper of HostServices.
 */
#include "app/host/HostSuites.h"

#include "app/host/HostServices.h"
#include "app/host/SuiteCheck.h"

namespace {

// Also a value the host's own routine might return, so a caller cannot rely on it to tell a
// missing suite from a failed call.
constexpr OSErr kSuiteMissing = -1;
// These minimums equal the number of pointers checked in ReadRoutinesSet and WriteRoutinesSet.
// Extending either list means raising its minimum as well, or a shorter host record would be read
// past its end.
constexpr std::int16_t kReadRoutines = 18;
constexpr std::int16_t kWriteRoutines = 16;

// The caller must have checked the routine count first: a host with a smaller count may not have
// the later fields in its record at all.
bool ReadRoutinesSet(const ReadDescriptorProcs& r) {
    return r.openReadDescriptorProc && r.closeReadDescriptorProc && r.getKeyProc &&
           r.getIntegerProc && r.getFloatProc && r.getUnitFloatProc && r.getBooleanProc &&
           r.getTextProc && r.getAliasProc && r.getEnumeratedProc && r.getClassProc &&
           r.getSimpleReferenceProc && r.getObjectProc && r.getCountProc && r.getStringProc &&
           r.getPinnedIntegerProc && r.getPinnedFloatProc && r.getPinnedUnitFloatProc;
}

bool WriteRoutinesSet(const WriteDescriptorProcs& w) {
    return w.openWriteDescriptorProc && w.closeWriteDescriptorProc && w.putIntegerProc &&
           w.putFloatProc && w.putUnitFloatProc && w.putBooleanProc && w.putTextProc &&
           w.putAliasProc && w.putEnumeratedProc && w.putClassProc && w.putSimpleReferenceProc &&
           w.putObjectProc && w.putCountProc && w.putStringProc && w.putScopedClassProc &&
           w.putScopedObjectProc;
}

// The descriptor the parameters held goes back to the host's memory through
// its handle suite (a host without one keeps its memory), and the
// replacement takes its place.
void ReplaceDescriptor(PIDescriptorParameters* parameters, const HandleProcs* handles,
                       PIDescriptorHandle replacement) {
    // Disposal comes before the assignment because the parameters hold the handle to be released.
    // The field is overwritten even when the handle suite fails its test and HandleDispose does
    // nothing.
    if (parameters->descriptor != nullptr) HandleDispose(handles, parameters->descriptor);
    parameters->descriptor = replacement;
}

} // namespace

bool TestPropertyProcs(const PropertyProcs* procs, bool* newer) {
    if (!SuiteAtVersion(procs, procs ? procs->propertyProcsVersion : 0, 1, newer)) return false;
    return procs->getPropertyProc && procs->setPropertyProc;
}

bool TestChannelPortProcs(const ChannelPortProcs* procs, bool* newer) {
    // Three routines are required, so the count must be at least 3 before the three pointers are
    // looked at.
    if (!SuiteAtVersion(procs, procs ? procs->channelPortProcsVersion : 0, 1, newer) ||
        procs->numChannelPortProcs <= 2)
        return false;
    return procs->readPixelsProc && procs->writeBasePixelsProc && procs->readPortForWritePortProc;
}

bool TestDescriptorParameters(const PIDescriptorParameters* parameters, bool* newer) {
    // The wanted version is 0, the same number that is passed for a null record, so a missing
    // record has to be refused by its pointer and not by its version.
    if (!SuiteAtVersion(parameters, parameters ? parameters->descriptorParametersVersion : 0, 0,
                        newer))
        return false;
    const ReadDescriptorProcs* read = parameters->readDescriptorProcs;
    const WriteDescriptorProcs* write = parameters->writeDescriptorProcs;
    // The order matters: pointer, then version, then count, then the routines, each check making
    // the next read valid. Nothing here touches the newer flag, so a fault in the inner suites is
    // not reported as a newer version by this expression.
    return read != nullptr && read->readDescriptorProcsVersion >= 0 &&
           read->numReadDescriptorProcs >= kReadRoutines && ReadRoutinesSet(*read) &&
           write != nullptr && write->writeDescriptorProcsVersion >= 0 &&
           write->numWriteDescriptorProcs >= kWriteRoutines && WriteRoutinesSet(*write);
}

bool WarnPropertyProcs(const PropertyProcs* procs, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestPropertyProcs(procs, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion30);
}

bool WarnChannelPortProcs(const ChannelPortProcs* procs, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestChannelPortProcs(procs, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion30);
}

// The flag starts as false, so a failure that leaves it alone produces the warning for a missing
// service.
bool WarnDescriptorParameters(const PIDescriptorParameters* parameters, HINSTANCE instance) {
    bool newer = false;
    const bool passed = TestDescriptorParameters(parameters, &newer);
    return WarnUnlessPassed(passed, newer, instance, kHostVersion30);
}

// --- Property suite ----------------------------------------------------------

OSErr PropertyGet(const PropertyProcs* procs, std::uint32_t signature, std::uint32_t key,
                  std::int32_t index, std::intptr_t* simple, HostHandle* complex) {
    // On this path neither output is written, so callers should look at the result before using
    // simple or complex.
    if (!TestPropertyProcs(procs)) return kSuiteMissing;
    return procs->getPropertyProc(signature, key, index, simple, complex);
}

OSErr PropertySet(const PropertyProcs* procs, std::uint32_t signature, std::uint32_t key,
                  std::int32_t index, std::intptr_t simple, HostHandle complex) {
    if (!TestPropertyProcs(procs)) return kSuiteMissing;
    return procs->setPropertyProc(signature, key, index, simple, complex);
}

// --- Channel-port suite ------------------------------------------------------

OSErr ChannelReadPixels(const ChannelPortProcs* procs, ChannelReadPort port,
                        const PSScaling* scaling, const VRect* writeRect,
                        const PixelMemoryDesc* destination, VRect* wroteRect) {
    if (!TestChannelPortProcs(procs)) return kSuiteMissing;
    return procs->readPixelsProc(port, scaling, writeRect, destination, wroteRect);
}

OSErr ChannelWriteBasePixels(const ChannelPortProcs* procs, ChannelWritePort port,
                             const VRect* writeRect, const PixelMemoryDesc* source) {
    if (!TestChannelPortProcs(procs)) return kSuiteMissing;
    return procs->writeBasePixelsProc(port, writeRect, source);
}

// The output comes first: readPort receives the port that matches writePort. It stays untouched
// when the suite fails its test.
OSErr ChannelReadPortForWritePort(const ChannelPortProcs* procs, ChannelReadPort* readPort,
                                  ChannelWritePort writePort) {
    if (!TestChannelPortProcs(procs)) return kSuiteMissing;
    return procs->readPortForWritePortProc(readPort, writePort);
}

// --- Descriptors -------------------------------------------------------------

PIReadDescriptor OpenReadDescriptor(const PIDescriptorParameters* parameters,
                                    const DescriptorKeyID* keys) {
    // Parameters without a descriptor are an ordinary case, for instance after CloseReadDescriptor
    // has cleared them; the host is not asked and the caller gets null.
    if (!TestDescriptorParameters(parameters) || parameters->descriptor == nullptr) return nullptr;
    return parameters->readDescriptorProcs->openReadDescriptorProc(parameters->descriptor, keys);
}

OSErr CloseReadDescriptor(PIDescriptorParameters* parameters, const HandleProcs* handles,
                          PIReadDescriptor reader) {
    if (!TestDescriptorParameters(parameters)) return kSuiteMissing;
    // The reader is closed while its descriptor still exists, and the descriptor is released only
    // afterwards. With a null reader the result is 0 and the descriptor is still disposed of and
    // cleared, so this call also serves when opening gave nothing.
    const OSErr result = reader != nullptr
                             ? parameters->readDescriptorProcs->closeReadDescriptorProc(reader)
                             : OSErr{0};
    ReplaceDescriptor(parameters, handles, nullptr);
    return result;
}

// No existing descriptor is needed to start writing; the one in the parameters stays in place
// until CloseWriteDescriptor swaps it.
PIWriteDescriptor OpenWriteDescriptor(const PIDescriptorParameters* parameters) {
    if (!TestDescriptorParameters(parameters)) return nullptr;
    return parameters->writeDescriptorProcs->openWriteDescriptorProc();
}

OSErr CloseWriteDescriptor(PIDescriptorParameters* parameters, const HandleProcs* handles,
                           PIWriteDescriptor writer) {
    if (!TestDescriptorParameters(parameters)) return kSuiteMissing;
    // Starts as null so that a close routine which hands back nothing leaves the parameters empty
    // and not with a stray value.
    PIDescriptorHandle written = nullptr;
    const OSErr result =
        parameters->writeDescriptorProcs->closeWriteDescriptorProc(writer, &written);
    // The swap does not depend on the result: the previous descriptor is gone even when closing
    // reports an error.
    ReplaceDescriptor(parameters, handles, written);
    return result;
}
