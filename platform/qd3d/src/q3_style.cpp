// Style objects: one small record per kind of style, each value checked
// against the values its enumeration allows.
#include "q3_core.h"

namespace {

// Stores every kind of style in one record type, of which an object uses only the part that
// belongs to its class. New and set calls validate their input before they allocate or store, so a
// refused value leaves no object behind and the old setting intact. Styles that are a single
// number share one trio of helpers, turned into public functions by a macro; highlight, antialias
// and subdivision styles have functions of their own.
struct Q3Style : Q3Shape {
    TQ3Uns32 value = 0;                       // enumerated styles, pick id, booleans
    TQ3AttributeSet highlight = nullptr;      // highlight style
    TQ3AntiAliasStyleData antiAlias{};
    TQ3SubdivisionStyleData subdivision{};
    ~Q3Style() override { q3_release(highlight); }
};

Q3Style *sy_get(TQ3StyleObject style, TQ3ObjectType type) { return q3_as<Q3Style>(style, type); }

// The comparison is unsigned, so a negative value cast to TQ3Uns32 becomes huge and fails an
// enumeration's limit too: -1 turns into 0xFFFFFFFF.
bool sy_in_range(TQ3Uns32 value, TQ3Uns32 max) {
    if (value <= max)
        return true;
    q3_post(kQ3ErrorInvalidParameter);
    return false;
}

TQ3StyleObject sy_new_value(TQ3ObjectType type, TQ3Uns32 value, TQ3Uns32 max) {
    if (!sy_in_range(value, max))
        return nullptr;
    Q3Style *s = q3_make<Q3Style>(type);
    if (s)
        s->value = value;
    return s;
}

template <class T> TQ3Status sy_get_value(TQ3StyleObject style, TQ3ObjectType type, T *out) {
    Q3Style *s = sy_get(style, type);
    if (!s || !q3_nonnull(out))
        return kQ3Failure;
    *out = static_cast<T>(s->value);
    return kQ3Success;
}

TQ3Status sy_set_value(TQ3StyleObject style, TQ3ObjectType type, TQ3Uns32 value, TQ3Uns32 max) {
    Q3Style *s = sy_get(style, type);
    if (!s || !sy_in_range(value, max))
        return kQ3Failure;
    s->value = value;
    return kQ3Success;
}

// Constant subdivision needs both counts to be at least 1, while the other two methods put a limit
// on c1 alone and only ask c2 to be finite. So constant 8 by 0.5 is refused, but world space with
// c1 0.5 and c2 0 passes. A null pointer is reported as an invalid parameter.
bool sy_subdivision_ok(const TQ3SubdivisionStyleData *d) {
    bool ok = d && q3_finite(d->c1, d->c2) &&
              ((d->method == kQ3SubdivisionMethodConstant && d->c1 >= 1.0f && d->c2 >= 1.0f) ||
               ((d->method == kQ3SubdivisionMethodWorldSpace || d->method == kQ3SubdivisionMethodScreenSpace) &&
                d->c1 > 0.0f));
    if (!ok)
        q3_post(kQ3ErrorInvalidParameter);
    return ok;
}

// A quality that is not a number fails the comparisons and is refused with the rest.
bool sy_antialias_ok(const TQ3AntiAliasStyleData *d) {
    bool ok = d && (d->state == kQ3Off || d->state == kQ3On) && d->quality >= 0.0f && d->quality <= 1.0f;
    if (!ok)
        q3_post(kQ3ErrorInvalidParameter);
    return ok;
}

} // namespace

// Max is the largest value accepted, so the check relies on an enumeration running from 0 to Max
// without gaps. An enumerator added beyond it needs a new Max where the macro is used.
#define Q3_VALUE_STYLE(Prefix, Type, CType, Max)                                                              \
    TQ3StyleObject Prefix##_New(CType v) { return sy_new_value(Type, static_cast<TQ3Uns32>(v), Max); }        \
    TQ3Status Prefix##_Get(TQ3StyleObject s, CType *v) { return sy_get_value(s, Type, v); }                   \
    TQ3Status Prefix##_Set(TQ3StyleObject s, CType v) { return sy_set_value(s, Type, static_cast<TQ3Uns32>(v), Max); }

extern "C" {

TQ3ObjectType Q3Style_GetType(TQ3StyleObject style) { return q3_type_below(style, kQ3ShapeTypeStyle); }

// Each use defines three functions, here Q3BackfacingStyle_New, _Get and _Set, with C linkage from
// the surrounding block. The limit given for pick ids lets any 32-bit value through.
Q3_VALUE_STYLE(Q3BackfacingStyle, kQ3StyleTypeBackfacing, TQ3BackfacingStyle, kQ3BackfacingStyleFlip)
Q3_VALUE_STYLE(Q3OrientationStyle, kQ3StyleTypeOrientation, TQ3OrientationStyle, kQ3OrientationStyleClockwise)
Q3_VALUE_STYLE(Q3InterpolationStyle, kQ3StyleTypeInterpolation, TQ3InterpolationStyle, kQ3InterpolationStylePixel)
Q3_VALUE_STYLE(Q3FillStyle, kQ3StyleTypeFill, TQ3FillStyle, kQ3FillStylePoints)
Q3_VALUE_STYLE(Q3PickIDStyle, kQ3StyleTypePickID, TQ3Uns32, 0xFFFFFFFFu)
Q3_VALUE_STYLE(Q3ReceiveShadowsStyle, kQ3StyleTypeReceiveShadows, TQ3Boolean, kQ3True)

TQ3StyleObject Q3HighlightStyle_New(TQ3AttributeSet highlightAttribute) {
    // Null is accepted and gives a style that carries no attribute set.
    if (!q3_valid_set_or_null(highlightAttribute))
        return nullptr;
    Q3Style *s = q3_make<Q3Style>(kQ3StyleTypeHighlight);
    if (s)
        s->highlight = q3_ref(highlightAttribute);
    return s;
}

// The set returned carries a reference the caller must release, and is null when the style has
// none.
TQ3Status Q3HighlightStyle_Get(TQ3StyleObject highlight, TQ3AttributeSet *highlightAttribute) {
    Q3Style *s = sy_get(highlight, kQ3StyleTypeHighlight);
    if (!s || !q3_nonnull(highlightAttribute))
        return kQ3Failure;
    *highlightAttribute = q3_ref(s->highlight);
    return kQ3Success;
}

TQ3Status Q3HighlightStyle_Set(TQ3StyleObject highlight, TQ3AttributeSet highlightAttribute) {
    Q3Style *s = sy_get(highlight, kQ3StyleTypeHighlight);
    if (!s || !q3_valid_set_or_null(highlightAttribute))
        return kQ3Failure;
    q3_assign(s->highlight, highlightAttribute);
    return kQ3Success;
}

TQ3StyleObject Q3AntiAliasStyle_New(const TQ3AntiAliasStyleData *data) {
    if (!sy_antialias_ok(data))
        return nullptr;
    Q3Style *s = q3_make<Q3Style>(kQ3StyleTypeAntiAlias);
    if (s)
        s->antiAlias = *data;
    return s;
}

TQ3Status Q3AntiAliasStyle_GetData(TQ3StyleObject style, TQ3AntiAliasStyleData *data) {
    Q3Style *s = sy_get(style, kQ3StyleTypeAntiAlias);
    if (!s || !q3_nonnull(data))
        return kQ3Failure;
    *data = s->antiAlias;
    return kQ3Success;
}

TQ3Status Q3AntiAliasStyle_SetData(TQ3StyleObject style, const TQ3AntiAliasStyleData *data) {
    Q3Style *s = sy_get(style, kQ3StyleTypeAntiAlias);
    if (!s || !sy_antialias_ok(data))
        return kQ3Failure;
    s->antiAlias = *data;
    return kQ3Success;
}

TQ3StyleObject Q3SubdivisionStyle_New(const TQ3SubdivisionStyleData *data) {
    if (!sy_subdivision_ok(data))
        return nullptr;
    Q3Style *s = q3_make<Q3Style>(kQ3StyleTypeSubdivision);
    if (s)
        s->subdivision = *data;
    return s;
}

TQ3Status Q3SubdivisionStyle_GetData(TQ3StyleObject style, TQ3SubdivisionStyleData *data) {
    Q3Style *s = sy_get(style, kQ3StyleTypeSubdivision);
    if (!s || !q3_nonnull(data))
        return kQ3Failure;
    *data = s->subdivision;
    return kQ3Success;
}

// The tessellator turns this kind of data into segment counts, where c1 serves as a divisor in
// world space; the check keeps zero and negative lengths out of the style.
TQ3Status Q3SubdivisionStyle_SetData(TQ3StyleObject style, const TQ3SubdivisionStyleData *data) {
    Q3Style *s = sy_get(style, kQ3StyleTypeSubdivision);
    if (!s || !sy_subdivision_ok(data))
        return kQ3Failure;
    s->subdivision = *data;
    return kQ3Success;
}

} // extern "C"
