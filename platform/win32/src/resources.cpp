// Win32 stand-in: modules and their resource tables; strings and the
// FindResource family.
#include "system_modules.h"
#include "user_state.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace w32 {
namespace {

// What FindResourceA found: a handle to one of these, kept by the module.
struct FoundResource {
    // Not owned: it points at a dialog or bitmap table entry, or at the bytes of a data entry.
    const void *data;
    DWORD size;
};

// The address of a Module serves as its HINSTANCE, so a module must not move while it is
// registered; the list therefore holds pointers, which may shift as it grows.
struct Module {
    std::string name;
    // Not copied, so a table passed at registration has to outlive the module.
    const W32ResourceTable *table;
    // Keyed by the data's address, so finding the same resource again returns the same handle. The
    // entries go away with the module.
    std::map<const void *, std::unique_ptr<FoundResource>> found;
};

std::vector<std::unique_ptr<Module>> &modules() {
    static std::vector<std::unique_ptr<Module>> list;
    return list;
}

// Compares addresses without following the handle, so an unknown or unregistered one gives null.
Module *module_of(HINSTANCE instance) {
    for (auto &m : modules())
        if (reinterpret_cast<HINSTANCE>(m.get()) == instance)
            return m.get();
    return nullptr;
}

// The number a name stands for ("#12" or MAKEINTRESOURCEA(12)), or -1.
long number_of(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return long(ULONG_PTR(name));
    if (name[0] != '#' || !name[1])
        return -1;
    char *end;
    long v = std::strtol(name + 1, &end, 10);
    // The whole rest of the text has to be a number from 0 to 65535: "#12" gives 12, while "#12x"
    // and "#70000" give -1 and count as plain names.
    return *end || v < 0 || v > 0xFFFF ? -1 : v;
}

} // namespace

bool same_resource_name(LPCSTR a, LPCSTR b) {
    if (!a || !b)
        return false;
    long na = number_of(a), nb = number_of(b);
    // If either name is a number, both must be the same number: "#12" equals MAKEINTRESOURCEA(12),
    // but the plain text "12" does not. Two plain names are compared without regard to case.
    if (na >= 0 || nb >= 0)
        return na == nb;
    return same_text_ignoring_case(a, b);
}

namespace {

// Works for the table types whose entries have a name field. A null list or a missing name gives
// null, and the first match wins.
template <class T>
const T *find_named(const T *list, UINT count, LPCSTR name) {
    for (UINT i = 0; list && i < count; ++i)
        if (same_resource_name(list[i].name, name))
            return &list[i];
    return nullptr;
}

} // namespace

// Sets the last error for an unknown module, so callers can simply return on null.
const W32ResourceTable *resource_table_of(HINSTANCE instance) {
    Module *m = module_of(instance);
    if (!m) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return m->table;
}

// Gives a printable form of either kind of name: the number 12 becomes "#12", and null becomes
// empty text.
std::string resource_name_text(LPCSTR name) {
    if (!name)
        return "";
    if (!IS_INTRESOURCE(name))
        return name;
    // "#" and the number, built by appending: prepending to the temporary
    // number string trips a false overlap warning in GCC 12's optimiser.
    std::string text(1, '#');
    text += std::to_string(ULONG_PTR(name));
    return text;
}

const W32DialogTemplate *find_dialog_template(HINSTANCE instance, LPCSTR name) {
    const W32ResourceTable *t = resource_table_of(instance);
    if (!t || !name)
        return nullptr;
    const W32DialogTemplate *d = find_named(t->dialogs, t->dialogCount, name);
    if (!d)
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return d;
}

bool load_string(HINSTANCE instance, UINT id, std::string *text) {
    const W32ResourceTable *t = resource_table_of(instance);
    // An entry with null text counts as absent, and the search goes on past it.
    for (UINT i = 0; t && i < t->stringCount; ++i)
        if (t->strings[i].id == id && t->strings[i].text) {
            *text = t->strings[i].text;
            return true;
        }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

} // namespace w32

using namespace w32;

extern "C" HINSTANCE W32RegisterModule(LPCSTR moduleName, const W32ResourceTable *table) {
    if (!moduleName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Names are unique without regard to case, since GetModuleHandleA looks modules up by name and
    // returns the first match.
    for (auto &m : modules())
        if (same_text_ignoring_case(m->name.c_str(), moduleName)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    static const W32ResourceTable kEmpty{};
    auto m = std::make_unique<Module>();
    m->name = moduleName;
    // A module without a table gets a shared empty one, so the lookups need no null test on the
    // table.
    m->table = table ? table : &kEmpty;
    // The handle is taken before the move, which leaves m null.
    HINSTANCE h = reinterpret_cast<HINSTANCE>(m.get());
    modules().push_back(std::move(m));
    return h;
}

extern "C" BOOL W32UnregisterModule(HINSTANCE instance) {
    auto &list = modules();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (reinterpret_cast<HINSTANCE>(it->get()) == instance) {
            // Destroys the module with its found-resource records, so its HRSRC handles end here
            // too.
            list.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

extern "C" HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (!moduleName) {
        // The program itself: a module without resources, made on first use.
        static HINSTANCE program = W32RegisterModule("", nullptr);
        return program;
    }
    for (auto &m : modules())
        if (same_text_ignoring_case(m->name.c_str(), moduleName))
            return reinterpret_cast<HMODULE>(m.get());
    // Registered modules are searched first, so one with the same name hides a system module.
    if (HMODULE system = w32::system_module(moduleName))
        return system;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

extern "C" INT LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, INT max) {
    if (!buffer || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    // Ends the buffer at once, so a failed load leaves an empty string.
    buffer[0] = '\0';
    if (!load_string(instance, id, &text))
        return 0;
    INT copied;
    copy_text(text, buffer, max, &copied);
    return copied;
}

extern "C" HRSRC FindResourceA(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    Module *m = module_of(instance);
    if (!m || !name || !type) {
        SetLastError(m ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    const W32ResourceTable *t = m->table;
    const void *data = nullptr;
    DWORD size = 0;
    // For dialogs and bitmaps the data is the table entry itself, so the size is that of the
    // entry's struct and not of raw resource bytes.
    if (type == RT_DIALOG) {
        data = find_named(t->dialogs, t->dialogCount, name);
        size = sizeof(W32DialogTemplate);
    } else if (type == RT_BITMAP) {
        data = find_named(t->bitmaps, t->bitmapCount, name);
        size = sizeof(W32BitmapResource);
    } else {
        // Type and name both have to match, each as a number or as text; the loop stops once data
        // is set.
        for (UINT i = 0; !data && t->data && i < t->dataCount; ++i)
            if (same_resource_name(t->data[i].type, type) && same_resource_name(t->data[i].name, name)) {
                data = t->data[i].data;
                size = t->data[i].size;
                if (!data)
                    data = ""; // an empty resource still exists
            }
    }
    // This covers a dialog or bitmap not found as well, where size was set before the result was
    // known.
    if (!data) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto &slot = m->found[data];
    if (!slot)
        slot = std::make_unique<FoundResource>(FoundResource{data, size});
    return reinterpret_cast<HRSRC>(slot.get());
}

namespace {

// Searches the module's records for the handle instead of following it, so a handle from another
// module gives null.
FoundResource *found_of(HINSTANCE instance, HRSRC resource) {
    Module *m = module_of(instance);
    if (!m || !resource)
        return nullptr;
    for (auto &[key, f] : m->found)
        if (reinterpret_cast<HRSRC>(f.get()) == resource)
            return f.get();
    return nullptr;
}

} // namespace

extern "C" HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource) {
    FoundResource *f = found_of(instance, resource);
    if (!f) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The global handle is the data pointer itself, which is why LockResource can return its
    // argument unchanged.
    return const_cast<void *>(f->data);
}

extern "C" LPVOID LockResource(HGLOBAL data) {
    return data;
}

// Gives 0 for an unknown handle as well as for an empty resource.
extern "C" DWORD SizeofResource(HINSTANCE instance, HRSRC resource) {
    FoundResource *f = found_of(instance, resource);
    return f ? f->size : 0;
}

extern "C" BOOL FreeResource(HGLOBAL data) {
    (void)data;
    return FALSE; // resources live as long as their module
}
