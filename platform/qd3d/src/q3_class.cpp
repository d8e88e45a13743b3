// The class registry: the built-in class tree, registration of custom
// classes under a parent, method look-up through metahandlers, and the
// hierarchy queries.
//
// Class records live for the whole process once made (objects point at
// them); unregistering unlinks a custom class and frees it, which is only
// allowed while it has no instances and no subclasses.
#include "q3_core.h"
#include "q3_view.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

// Shared state behind each look-up here. `classes` owns the records; the two maps, the handle set
// and every parent's `children` list hold plain pointers into it, so adding or removing a class
// must update all of them together. cl_add and cl_remove are the places that do so.
struct Q3ClassRegistry {
    // Held through unique_ptr so that a record keeps its address when the vector grows; objects,
    // child lists and handles handed to callers depend on that.
    std::vector<std::unique_ptr<Q3Class>> classes;
    std::unordered_map<TQ3ObjectType, Q3Class *> byType;
    std::unordered_map<std::string, Q3Class *> byName;
    std::unordered_set<const void *> handles; // every live class record
    // Only moves forward, so a number given out by cl_fresh_type is not given out by it again,
    // even after its class has been unregistered.
    TQ3ObjectType nextType = 0x10000;
    bool built = false;
};

Q3ClassRegistry q3_reg;

// Links a new record into its parent and all the indexes. It does no checking: a type or name
// already present would have its map entry overwritten, so callers must rule out duplicates first.
// The metahandler, sizes and factory keep their defaults until the caller fills them in.
Q3Class *cl_add(TQ3ObjectType type, const char *name, Q3Class *parent, bool builtin) {
    auto cls = std::make_unique<Q3Class>();
    cls->type = type;
    cls->name = name;
    cls->parent = parent;
    cls->builtin = builtin;
    // The flag is copied down at creation, not looked up later. The Shared class sets it for
    // itself, and each class added below it then takes it from its parent; trees rooted at
    // Element, View or Pick stay unshared.
    cls->shared = parent ? parent->shared : false;
    if (type == kQ3ObjectTypeShared)
        cls->shared = true;
    Q3Class *raw = cls.get();
    if (parent)
        parent->children.push_back(raw);
    q3_reg.byType[type] = raw;
    q3_reg.byName[raw->name] = raw;
    q3_reg.handles.insert(raw);
    // Ownership moves last, because `cls` is empty afterwards; `raw` still points at the same
    // record.
    q3_reg.classes.push_back(std::move(cls));
    return raw;
}

// A parentType of 0 makes a root class. A parent not yet registered would also yield a null
// pointer and hence a root, so parents have to be added before their children.
void cl_builtin(TQ3ObjectType type, const char *name, TQ3ObjectType parentType) {
    cl_add(type, name, parentType ? q3_class_find(parentType) : nullptr, true);
}

// A fresh type number: above the standard attribute types, below every
// printable four-character code, never one in use.
TQ3ObjectType cl_fresh_type() {
    // Element classes may claim a number of their own choosing, so the counter can run into a
    // taken one. If 0x10000 was claimed that way, the first fresh type is 0x10001.
    while (q3_reg.byType.count(q3_reg.nextType))
        ++q3_reg.nextType;
    return q3_reg.nextType++;
}

// Unlinks a record everywhere and then destroys it. The caller must already have established that
// the class is custom, has no instances and has no children: a remaining child would keep a
// dangling parent pointer.
void cl_remove(Q3Class *cls) {
    if (cls->parent) {
        auto &siblings = cls->parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (*it == cls) {
                siblings.erase(it);
                break;
            }
    }
    // The keys are read out of the record itself, so the index entries must go before the vector
    // erase below frees it.
    q3_reg.byType.erase(cls->type);
    q3_reg.byName.erase(cls->name);
    q3_reg.handles.erase(cls);
    for (auto it = q3_reg.classes.begin(); it != q3_reg.classes.end(); ++it)
        if (it->get() == cls) {
            // This destroys the record, so `cls` must not be touched afterwards. The break is
            // needed as well, since the erase invalidates the iterator.
            q3_reg.classes.erase(it);
            break;
        }
}

// Common path for custom object, element and attribute classes. Every check comes before cl_add,
// so a refused registration posts one error and leaves the registry unchanged.
Q3Class *cl_register(TQ3ObjectType parentType, TQ3ObjectType wanted, const char *name, TQ3XMetaHandler metaHandler, uint32_t instanceSize, uint32_t elementSize) {
    if (!q3_is_open()) {
        q3_post(kQ3ErrorNotInitialized);
        return nullptr;
    }
    // The length limit leaves room for the terminator: the longest accepted name has
    // kQ3StringMaximumLength - 1 characters, so GetStringFromType can return a custom name whole.
    if (!name || !*name || std::strlen(name) >= kQ3StringMaximumLength) {
        q3_post(kQ3ErrorInvalidParameter);
        return nullptr;
    }
    Q3Class *parent = q3_class_find(parentType);
    if (!parent) {
        q3_post(kQ3ErrorClassNotFound);
        return nullptr;
    }
    // Names are unique across the whole registry, not just among siblings, because byName maps a
    // name to a single class.
    if (q3_reg.byName.count(name)) {
        q3_post(kQ3ErrorClassAlreadyRegistered);
        return nullptr;
    }
    // A requested number is a wish, not a demand. It is kept if it is nonzero, free and outside 0
    // to kQ3AttributeTypeNumTypes - 1, the range left to the standard attributes; negative numbers
    // pass. Otherwise a fresh type is substituted without an error, so callers must read back
    // cls->type.
    TQ3ObjectType type = (wanted != 0 && !q3_reg.byType.count(wanted) &&
                          (wanted < 0 || wanted >= kQ3AttributeTypeNumTypes))
                             ? wanted
                             : cl_fresh_type();
    Q3Class *cls = cl_add(type, name, parent, false);
    cls->metaHandler = metaHandler;
    cls->instanceSize = instanceSize;
    cls->elementSize = elementSize;
    return cls;
}

} // namespace

// Builds the tree once per process. Later calls return at once, and q3_classes_close leaves both
// the flag and the built-in records in place, so reopening the library does not rebuild them.
void q3_classes_ensure() {
    if (q3_reg.built)
        return;
    // Set before the work starts, because q3_class_add_builtin and q3_class_set_factory call back
    // into this function. A layer using them while it is being installed below must find the guard
    // already up, or the build would recurse.
    q3_reg.built = true;
    // From here on the order matters: each line names a parent that an earlier line has added.
    cl_builtin(kQ3ObjectTypeShared, "Shared", 0);
    cl_builtin(kQ3SharedTypeShape, "Shape", kQ3ObjectTypeShared);
    cl_builtin(kQ3ShapeTypeGeometry, "Geometry", kQ3SharedTypeShape);
    const struct { TQ3ObjectType type; const char *name; } geometries[] = {
        {kQ3GeometryTypePoint, "Point"}, {kQ3GeometryTypeLine, "Line"},
        {kQ3GeometryTypePolyLine, "PolyLine"}, {kQ3GeometryTypeTriangle, "Triangle"},
        {kQ3GeometryTypePolygon, "Polygon"}, {kQ3GeometryTypeGeneralPolygon, "GeneralPolygon"},
        {kQ3GeometryTypeTriGrid, "TriGrid"}, {kQ3GeometryTypeTriMesh, "TriMesh"},
        {kQ3GeometryTypeMesh, "Mesh"}, {kQ3GeometryTypeBox, "Box"},
        {kQ3GeometryTypeCone, "Cone"}, {kQ3GeometryTypeEllipsoid, "Ellipsoid"},
        {kQ3GeometryTypeMarker, "Marker"}, {kQ3GeometryTypePixmapMarker, "PixmapMarker"},
        {kQ3GeometryTypeNURBCurve, "NURBCurve"}};
    for (const auto &g : geometries)
        cl_builtin(g.type, g.name, kQ3ShapeTypeGeometry);
    cl_builtin(kQ3ShapeTypeGroup, "Group", kQ3SharedTypeShape);
    cl_builtin(kQ3GroupTypeDisplay, "DisplayGroup", kQ3ShapeTypeGroup);
    cl_builtin(kQ3DisplayGroupTypeOrdered, "OrderedDisplayGroup", kQ3GroupTypeDisplay);
    cl_builtin(kQ3GroupTypeLight, "LightGroup", kQ3ShapeTypeGroup);
    cl_builtin(kQ3ShapeTypeTransform, "Transform", kQ3SharedTypeShape);
    const struct { TQ3ObjectType type; const char *name; } transforms[] = {
        {kQ3TransformTypeMatrix, "MatrixTransform"}, {kQ3TransformTypeScale, "ScaleTransform"},
        {kQ3TransformTypeTranslate, "TranslateTransform"}, {kQ3TransformTypeRotate, "RotateTransform"},
        {kQ3TransformTypeRotateAboutPoint, "RotateAboutPointTransform"},
        {kQ3TransformTypeRotateAboutAxis, "RotateAboutAxisTransform"},
        {kQ3TransformTypeQuaternion, "QuaternionTransform"}};
    for (const auto &t : transforms)
        cl_builtin(t.type, t.name, kQ3ShapeTypeTransform);
    cl_builtin(kQ3ShapeTypeStyle, "Style", kQ3SharedTypeShape);
    const struct { TQ3ObjectType type; const char *name; } styles[] = {
        {kQ3StyleTypeBackfacing, "BackfacingStyle"}, {kQ3StyleTypeOrientation, "OrientationStyle"},
        {kQ3StyleTypeInterpolation, "InterpolationStyle"}, {kQ3StyleTypeFill, "FillStyle"},
        {kQ3StyleTypePickID, "PickIDStyle"}, {kQ3StyleTypeHighlight, "HighlightStyle"},
        {kQ3StyleTypeReceiveShadows, "ReceiveShadowsStyle"}, {kQ3StyleTypeAntiAlias, "AntiAliasStyle"},
        {kQ3StyleTypeSubdivision, "SubdivisionStyle"}};
    for (const auto &s : styles)
        cl_builtin(s.type, s.name, kQ3ShapeTypeStyle);
    cl_builtin(kQ3ShapeTypeShader, "Shader", kQ3SharedTypeShape);
    cl_builtin(kQ3ShaderTypeSurface, "SurfaceShader", kQ3ShapeTypeShader);
    cl_builtin(kQ3SurfaceShaderTypeTexture, "TextureShader", kQ3ShaderTypeSurface);
    cl_builtin(kQ3ShaderTypeIllumination, "IlluminationShader", kQ3ShapeTypeShader);
    cl_builtin(kQ3IlluminationTypePhong, "PhongIllumination", kQ3ShaderTypeIllumination);
    cl_builtin(kQ3IlluminationTypeLambert, "LambertIllumination", kQ3ShaderTypeIllumination);
    cl_builtin(kQ3IlluminationTypeNULL, "NULLIllumination", kQ3ShaderTypeIllumination);
    cl_builtin(kQ3ShapeTypeLight, "Light", kQ3SharedTypeShape);
    cl_builtin(kQ3LightTypeAmbient, "AmbientLight", kQ3ShapeTypeLight);
    cl_builtin(kQ3LightTypeDirectional, "DirectionalLight", kQ3ShapeTypeLight);
    cl_builtin(kQ3LightTypePoint, "PointLight", kQ3ShapeTypeLight);
    cl_builtin(kQ3LightTypeSpot, "SpotLight", kQ3ShapeTypeLight);
    cl_builtin(kQ3ShapeTypeCamera, "Camera", kQ3SharedTypeShape);
    cl_builtin(kQ3CameraTypeOrthographic, "OrthographicCamera", kQ3ShapeTypeCamera);
    cl_builtin(kQ3CameraTypeViewPlane, "ViewPlaneCamera", kQ3ShapeTypeCamera);
    cl_builtin(kQ3CameraTypeViewAngleAspect, "ViewAngleAspectCamera", kQ3ShapeTypeCamera);
    cl_builtin(kQ3SharedTypeSet, "Set", kQ3ObjectTypeShared);
    cl_builtin(kQ3SetTypeAttribute, "AttributeSet", kQ3SharedTypeSet);
    cl_builtin(kQ3SharedTypeString, "String", kQ3ObjectTypeShared);
    cl_builtin(kQ3StringTypeCString, "CString", kQ3SharedTypeString);
    cl_builtin(kQ3SharedTypeTexture, "Texture", kQ3ObjectTypeShared);
    cl_builtin(kQ3TextureTypePixmap, "PixmapTexture", kQ3SharedTypeTexture);
    cl_builtin(kQ3SharedTypeStorage, "Storage", kQ3ObjectTypeShared);
    cl_builtin(kQ3StorageTypeMemory, "MemoryStorage", kQ3SharedTypeStorage);
    cl_builtin(kQ3SharedTypeDrawContext, "DrawContext", kQ3ObjectTypeShared);
    cl_builtin(kQ3DrawContextTypePixmap, "PixmapDrawContext", kQ3SharedTypeDrawContext);
    cl_builtin(kQ3DrawContextTypeWin32DC, "Win32DCDrawContext", kQ3SharedTypeDrawContext);
    cl_builtin(kQ3SharedTypeRenderer, "Renderer", kQ3ObjectTypeShared);
    cl_builtin(kQ3SharedTypeFile, "File", kQ3ObjectTypeShared);
    // Second root, separate from Shared. Element and attribute classes hang below it, and
    // Q3XObjectHierarchy_RegisterClass uses this ancestry to turn them away.
    cl_builtin(kQ3ObjectTypeElement, "Element", 0);
    cl_builtin(kQ3ElementTypeAttribute, "Attribute", kQ3ObjectTypeElement);
    cl_builtin(kQ3ObjectTypeView, "View", 0);
    cl_builtin(kQ3ObjectTypePick, "Pick", 0);
    // Runs last so that every base class above can already be found when the view layer is
    // installed.
    q3_view_layer_install();
}

void q3_classes_close() {
    // Drop custom classes that nothing uses any more, leaves first.
    bool removed = true;
    // Each pass removes one class and starts again, since cl_remove erases from the vector being
    // walked. Removing a leaf can turn its parent into one: with unused custom classes A and its
    // child B, the first pass skips A and drops B, and the second drops A. A class with live
    // instances stays, and so do its ancestors.
    while (removed) {
        removed = false;
        for (auto &cls : q3_reg.classes)
            if (!cls->builtin && cls->instances == 0 && cls->children.empty()) {
                cl_remove(cls.get());
                removed = true;
                break;
            }
    }
}

Q3Class *q3_class_find(TQ3ObjectType type) {
    auto it = q3_reg.byType.find(type);
    return it == q3_reg.byType.end() ? nullptr : it->second;
}

Q3Class *q3_class_find_name(const char *name) {
    if (!name)
        return nullptr;
    auto it = q3_reg.byName.find(name);
    return it == q3_reg.byName.end() ? nullptr : it->second;
}

// Walks up from the class itself, so a class counts as its own type. TextureShader matches
// SurfaceShader, Shader, Shape and Shared in turn. A null class answers false.
bool q3_class_is(const Q3Class *cls, TQ3ObjectType type) {
    for (; cls; cls = cls->parent)
        if (cls->type == type)
            return true;
    return false;
}

// Finds a method by asking the class's own metahandler first and then each ancestor's; the first
// non-null answer wins, so a subclass overrides its parent by answering and inherits by returning
// null. `cls` must not be null.
TQ3XFunctionPointer q3_class_method(Q3Class *cls, TQ3XMethodType method) {
    auto cached = cls->methodCache.find(method);
    if (cached != cls->methodCache.end())
        return cached->second;
    TQ3XFunctionPointer found = nullptr;
    for (Q3Class *c = cls; c && !found; c = c->parent)
        if (c->metaHandler)
            found = c->metaHandler(method);
    // Misses are cached too, so a null answer is as final as a found one. Nothing clears the
    // cache, so a metahandler has to be in place before the first look-up and its answers are
    // taken as fixed. Inherited pointers can be kept because a parent cannot be unregistered while
    // it has children.
    cls->methodCache[method] = found;
    return found;
}

Q3Class *q3_class_add_builtin(TQ3ObjectType type, const char *name, TQ3ObjectType parentType, TQ3XMetaHandler metaHandler, uint32_t instanceSize, Q3Factory factory) {
    // Makes the parents available even if this is the first call into the registry; during the
    // build itself it returns immediately.
    q3_classes_ensure();
    Q3Class *parent = q3_class_find(parentType);
    if (!parent || !name || q3_reg.byType.count(type) || q3_reg.byName.count(name)) {
        q3_post(parent ? kQ3ErrorClassAlreadyRegistered : kQ3ErrorClassNotFound);
        return nullptr;
    }
    Q3Class *cls = cl_add(type, name, parent, true);
    cls->metaHandler = metaHandler;
    cls->instanceSize = instanceSize;
    cls->factory = factory;
    return cls;
}

// Changes only the record of that type, and an unknown type is ignored without an error.
// Descendants without a factory of their own pick it up when objects are made, as creation uses
// the nearest factory in the ancestry.
void q3_class_set_factory(TQ3ObjectType type, Q3Factory factory) {
    q3_classes_ensure();
    if (Q3Class *cls = q3_class_find(type))
        cls->factory = factory;
}

// Only the pointer's value is compared with the set, so a handle whose class has been unregistered
// is rejected without reading the freed record. No error is posted here; callers choose whether to
// post one.
Q3Class *q3_class_from_handle(TQ3XObjectClass handle) {
    // a handle is checked against the live records before it is followed
    if (!handle || !q3_reg.handles.count(handle))
        return nullptr;
    return reinterpret_cast<Q3Class *>(handle);
}

extern "C" {

TQ3XObjectClass Q3XObjectHierarchy_RegisterClass(TQ3ObjectType parentType, TQ3ObjectType *classType, const char *className, TQ3XMetaHandler metaHandler, TQ3XMetaHandler, TQ3Uns32, TQ3Uns32 instanceSize) {
    if (!classType) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    // An unknown parent is let through on purpose: cl_register then reports either that the
    // library is not open or that the class was not found.
    Q3Class *parent = q3_class_find(parentType);
    if (parent && q3_class_is(parent, kQ3ObjectTypeElement)) {
        q3_post(kQ3ErrorInvalidParameter); // element classes register through their own calls
        return nullptr;
    }
    // Passing 0 as the wanted type means the caller always receives a fresh number through
    // classType, whatever it held before. On failure classType is left as it was.
    Q3Class *cls = cl_register(parentType, 0, className, metaHandler, instanceSize, 0);
    if (!cls)
        return nullptr;
    *classType = cls->type;
    return reinterpret_cast<TQ3XObjectClass>(cls);
}

TQ3Status Q3XObjectHierarchy_UnregisterClass(TQ3XObjectClass objectClass) {
    Q3Class *cls = q3_class_from_handle(objectClass);
    if (!cls) {
        q3_post(kQ3ErrorClassNotFound);
        return kQ3Failure;
    }
    // Being built in is tested first when choosing the error, so a built-in class reports
    // restricted access even if it also has instances or subclasses.
    if (cls->builtin || cls->instances != 0 || !cls->children.empty()) {
        q3_post(cls->builtin ? kQ3ErrorAccessRestricted : kQ3ErrorClassInUse);
        return kQ3Failure;
    }
    cl_remove(cls);
    return kQ3Success;
}

TQ3XObjectClass Q3XObjectHierarchy_FindClassByType(TQ3ObjectType theType) {
    return reinterpret_cast<TQ3XObjectClass>(q3_class_find(theType));
}

TQ3Status Q3XObjectClass_GetType(TQ3XObjectClass objectClass, TQ3ObjectType *theType) {
    Q3Class *cls = q3_class_from_handle(objectClass);
    if (!cls || !theType) {
        q3_post(cls ? kQ3ErrorNULLParameter : kQ3ErrorClassNotFound);
        return kQ3Failure;
    }
    *theType = cls->type;
    return kQ3Success;
}

// A bad handle and a method nobody implements both give null, and neither posts an error.
TQ3XFunctionPointer Q3XObjectClass_GetMethod(TQ3XObjectClass objectClass, TQ3XMethodType methodType) {
    Q3Class *cls = q3_class_from_handle(objectClass);
    return cls ? q3_class_method(cls, methodType) : nullptr;
}

void *Q3XObjectClass_GetPrivate(TQ3XObjectClass objectClass, TQ3Object targetObject) {
    Q3Class *cls = q3_class_from_handle(objectClass);
    if (!cls || !targetObject || targetObject->magic != OpaqueTQ3Object::kMagic)
        return nullptr;
    // Private blocks are stored per class, so one object can carry several, one for each
    // registered ancestor that has data. The match is on the exact class: asking with a subclass
    // or parent handle does not find another class's block.
    for (auto &entry : targetObject->privateData)
        if (entry.first == cls)
            return entry.second;
    return nullptr;
}

TQ3XObjectClass Q3XElementClass_Register(TQ3ElementType *elementType, const char *name, TQ3Uns32 sizeOfElement, TQ3XMetaHandler metaHandler) {
    if (!elementType) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    // elementType works both ways: its incoming value is the requested type, so it must be
    // initialised (0 asks for a fresh number), and on success it receives the type actually
    // assigned, which may differ.
    Q3Class *cls = cl_register(kQ3ObjectTypeElement, *elementType, name, metaHandler, 0, sizeOfElement);
    if (!cls)
        return nullptr;
    *elementType = cls->type;
    return reinterpret_cast<TQ3XObjectClass>(cls);
}

TQ3XObjectClass Q3XAttributeClass_Register(TQ3AttributeType *attributeType, const char *creatorName, TQ3Uns32 sizeOfElement, TQ3XMetaHandler metaHandler) {
    if (!attributeType) {
        q3_post(kQ3ErrorNULLParameter);
        return nullptr;
    }
    // Unlike the element call, the incoming attributeType is not read; attributes always get a
    // fresh number.
    Q3Class *cls = cl_register(kQ3ElementTypeAttribute, 0, creatorName, metaHandler, 0, sizeOfElement);
    if (!cls)
        return nullptr;
    *attributeType = cls->type;
    return reinterpret_cast<TQ3XObjectClass>(cls);
}

// Lists direct children only, in the order they were added: for Shader the surface shader appears,
// but not the texture shader below it. The array belongs to the caller, who frees it with
// Q3ObjectHierarchy_EmptySubClassData.
TQ3Status Q3ObjectHierarchy_GetSubClassData(TQ3ObjectType parentType, TQ3SubClassData *subClassData) {
    Q3Class *parent = q3_class_find(parentType);
    if (!subClassData || !parent) {
        q3_post(parent ? kQ3ErrorNULLParameter : kQ3ErrorClassNotFound);
        return kQ3Failure;
    }
    subClassData->numClasses = static_cast<TQ3Uns32>(parent->children.size());
    // A class without children succeeds with a count of 0 and a null array, so no allocation is
    // made for it.
    subClassData->classTypes = nullptr;
    if (!parent->children.empty()) {
        subClassData->classTypes = static_cast<TQ3ObjectType *>(std::malloc(sizeof(TQ3ObjectType) * parent->children.size()));
        if (!subClassData->classTypes) {
            // Keeps count and array in agreement, so a caller that ignores the failure does not
            // walk a null array.
            subClassData->numClasses = 0;
            q3_post(kQ3ErrorOutOfMemory);
            return kQ3Failure;
        }
        for (size_t i = 0; i < parent->children.size(); ++i)
            subClassData->classTypes[i] = parent->children[i]->type;
    }
    return kQ3Success;
}

TQ3Status Q3ObjectHierarchy_EmptySubClassData(TQ3SubClassData *subClassData) {
    if (!subClassData) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    // Expects an array from GetSubClassData or null. Freeing null does nothing, and the fields are
    // reset below, so emptying the same record twice does no harm.
    std::free(subClassData->classTypes);
    subClassData->classTypes = nullptr;
    subClassData->numClasses = 0;
    return kQ3Success;
}

TQ3Status Q3ObjectHierarchy_GetStringFromType(TQ3ObjectType objectClassType, TQ3ObjectClassNameString objectClassString) {
    Q3Class *cls = q3_class_find(objectClassType);
    if (!objectClassString) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    // Written before the class check so that an unknown type leaves an empty string rather than
    // old contents.
    objectClassString[0] = '\0';
    if (!cls) {
        q3_post(kQ3ErrorClassNotFound);
        return kQ3Failure;
    }
    // Caps the copy at kQ3StringMaximumLength - 1 characters so that the terminator always fits.
    // Custom names are already within that limit; built-in names are not measured when they are
    // added.
    size_t n = cls->name.size() < kQ3StringMaximumLength - 1 ? cls->name.size() : kQ3StringMaximumLength - 1;
    std::memcpy(objectClassString, cls->name.data(), n);
    objectClassString[n] = '\0';
    return kQ3Success;
}

TQ3Status Q3ObjectHierarchy_GetTypeFromString(const char *objectClassString, TQ3ObjectType *objectClassType) {
    // A null string is treated like an unknown name: the look-up answers null, and the result
    // becomes kQ3ObjectTypeInvalid with a class-not-found error.
    Q3Class *cls = q3_class_find_name(objectClassString);
    if (!objectClassType) {
        q3_post(kQ3ErrorNULLParameter);
        return kQ3Failure;
    }
    if (!cls) {
        *objectClassType = kQ3ObjectTypeInvalid;
        q3_post(kQ3ErrorClassNotFound);
        return kQ3Failure;
    }
    *objectClassType = cls->type;
    return kQ3Success;
}

// A plain query: unlike the conversions above, a negative answer posts no error.
TQ3Boolean Q3ObjectHierarchy_IsTypeRegistered(TQ3ObjectType objectClassType) {
    return q3_class_find(objectClassType) ? kQ3True : kQ3False;
}

TQ3Boolean Q3ObjectHierarchy_IsNameRegistered(const char *objectClassName) {
    return q3_class_find_name(objectClassName) ? kQ3True : kQ3False;
}

} // extern "C"
