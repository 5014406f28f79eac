// The sprite library's registration table, its handle store and bound object, and the
// functions on sprites, tile maps, the sprite area and the camera.
#include "libraries/spritelibrary/spritelibrary.h"

#include "libraries/functiontable.h"

#include "host/openglsprite.h"
#include "host/openglspriteengine.h"
#include "host/opengltilemap.h"

#include <algorithm>
#include <array>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// The one library that the draw hook and every registered function below reach through lib(),
// engine() and redraw(). Each constructor sets it, and a destructor clears it only while it still
// points at that library.
SpriteLibrary* SpriteLibrary::instance = nullptr;

SpriteLibrary::SpriteLibrary(std::shared_ptr<IGraphics2D> graphics2D,
                             std::shared_ptr<OpenGLSpriteEngine> spriteEngine)
    : graphics2D(std::move(graphics2D)), spriteEngine(std::move(spriteEngine)) {
    sprites.reset();
    // The manager keeps its hooks for its whole life, which may be longer than this library's.
    this->graphics2D->addDrawHook([](DrawFlags drawn) {
        // The hook reads instance when it fires and captures no this. After the library is
        // destroyed and instance is null it does nothing, and if a newer library has taken
        // instance, that library's objects are pruned instead.
        if (instance) instance->removeNonPersistentSprites(drawn);
    });
    // Set after the hook is added. A library constructed later replaces this one as the target of
    // the hook and of every registered function.
    instance = this;
}

SpriteLibrary::~SpriteLibrary() {
    // Destroying an older library leaves a newer library's registration in place.
    if (instance == this) instance = nullptr;
    // Empties the store as removeAll does; liveCount is left alone because the library itself is
    // going.
    sprites.clear();
}

bool SpriteLibrary::start() {
    // The engine is reset first and then every object is removed, so a new run starts with an
    // empty list and handle 0 bound, the value create gives when nothing can be made.
    spriteEngine->reset();
    removeAll();
    boundHandle = 0;
    return true;
}

int SpriteLibrary::create(SpriteType type) {
    // The limit is checked before anything is allocated: at maxLiveObjects live objects nothing is
    // created and 0 comes back, which createAndBind then binds.
    if (liveCount >= maxLiveObjects) return 0;
    // Only SPR_TILEMAP gives a tile map; any other type value, SPR_INVALID included, gives a
    // sprite.
    OpenGLSpriteBase* object;
    if (type == SPR_TILEMAP)
        object = new OpenGLTilemap;
    else
        object = new OpenGLSprite;
    // Counted and linked into the engine's draw list before a handle exists; the handle only makes
    // it reachable to the language.
    ++liveCount;
    object->insertIntoList(&spriteEngine->spriteList);
    int handle = sprites.alloc();
    sprites.slots[size_t(handle)] = object;
    return handle;
}

// Callers check the handle first, fnDelete with isValid and the hook through object(), because
// liveCount drops by one on every call.
void SpriteLibrary::remove(int handle) {
    sprites.deleteElement(handle);
    sprites.free(handle);
    --liveCount;
}

void SpriteLibrary::removeAll() {
    sprites.clear();
    liveCount = 0;
}

void SpriteLibrary::removeNonPersistentSprites(DrawFlags drawn) {
    // A zOrder of 0 or more belongs to the behind layer and a negative one to the in-front layer.
    // With only DRAW_SPRITES_BEHIND drawn, a non-persistent sprite at zOrder 2 is removed and one
    // at -1 stays until the in-front layer is drawn. A NaN zOrder matches neither branch and is
    // never removed here.
    bool behind = drawn & DRAW_SPRITES_BEHIND, inFront = drawn & DRAW_SPRITES_INFRONT;
    for (size_t handle = 1; handle < sprites.slots.size(); ++handle) {
        // object() gives null for empty or freed slots, so only live objects are tested and
        // removed.
        OpenGLSpriteBase* o = object<OpenGLSpriteBase>(int(handle));
        if (o && !o->persistent && (o->zOrder >= 0 ? behind : o->zOrder < 0 && inFront))
            remove(int(handle));
    }
}

namespace {

using Runtime = IDLL_Vornic_Runtime;
using Base = OpenGLSpriteBase;
using Sprite = OpenGLSprite;
using Tilemap = OpenGLTilemap;

// These dereference instance without a check, so registered functions may run only while a library
// exists.
SpriteLibrary& lib() { return *SpriteLibrary::instance; }
OpenGLSpriteEngine& engine() { return *SpriteLibrary::instance->spriteEngine; }
void redraw() { SpriteLibrary::instance->graphics2D->redraw(); }

// The bound object when it is an Obj, else null.
template <typename Obj = Base>
Obj* bound() {
    // Goes through object(), so a freed handle, handle 0 or an object of the other kind gives
    // null, and every setter then does nothing.
    return lib().object<Obj>(lib().boundHandle);
}

// Whom a getter asks: the bound object, or the handle that is its one argument.
enum class Of { Bound, Handle };

template <typename Obj, Of of>
Obj* target(Runtime& rt) {
    // Parameters are numbered from the last argument, so with one argument, parameter 1 is that
    // handle.
    return lib().object<Obj>(of == Of::Bound ? lib().boundHandle : rt.getIntParam(1));
}

// ---- arrays in and out ----

// A whole 1-D INT array.
std::vector<int> readInts(Runtime& rt, int index) {
    // A negative dimension counts as 0, and for an empty array the runtime is not asked for
    // elements at all.
    int count = std::max(rt.getArrayDimension(index, 0), 0);
    std::vector<int> values(static_cast<size_t>(count));
    if (count > 0) rt.getIntArrayParam(index, values.data(), 1, count);
    return values;
}

// The first n elements of a REAL array, 0 where it is shorter.
template <int n>
std::array<float, n> readReals(Runtime& rt, int index) {
    std::array<float, n> values{};
    // The 1 is the number of dimensions and n the element count; elements the runtime does not
    // fill keep the zero from the initialiser.
    rt.getRealArrayParam(index, values.data(), 1, n);
    return values;
}

// Results by the type of what is read: REAL, a truth value, INT, or a vector of REALs.
void setResult(Runtime& rt, float value) { rt.setRealResult(value); }
// Truth values become an INT through truth(), the same conversion the other libraries' truth
// results use.
void setResult(Runtime& rt, bool value) { rt.setIntResult(truth(value)); }
void setResult(Runtime& rt, int value) { rt.setIntResult(value); }
template <size_t n>
void setResult(Runtime& rt, const std::array<float, n>& values) {
    // One dimension of n elements, so sprpos and sprvel return two-element REAL arrays and
    // sprcolor a four-element one.
    rt.setRealArrayResult(values.data(), 1, int(n));
}


// ---- getters, by field, member function or plain function of the object ----

template <typename Obj, auto read>
using ReadValue = std::decay_t<std::invoke_result_t<decltype(read), Obj&>>;

// Zero, or a vector of zeros, for no object or one of the other type.
template <typename Obj, auto read, Of of>
void fnGet(Runtime& rt) {
    Obj* o = target<Obj, of>(rt);
    // With no object, or one the dynamic_cast in object() rejects, the result is the
    // value-initialised type: 0, false or all zeros. For example, sprleft on a tile map gives 0.
    setResult(rt, o ? ReadValue<Obj, read>(std::invoke(read, *o)) : ReadValue<Obj, read>{});
}

// Edges take scale and the centre fraction into account. With x 100, scale 2, xSize 32 and xCentre
// 0.5, left is 100 - 32 = 68 and right is 100 + 32 = 132.
float left(const Sprite& s) { return s.x - s.scale * s.xSize * s.xCentre; }
float right(const Sprite& s) { return s.x + s.scale * s.xSize * (1 - s.xCentre); }
float top(const Sprite& s) { return s.y - s.scale * s.ySize * s.yCentre; }
float bottom(const Sprite& s) { return s.y + s.scale * s.ySize * (1 - s.yCentre); }
// Element 3 of colour is the alpha that fnSetAlpha writes and the four-number sprsetcolor sets
// last.
float alpha(const Base& o) { return o.colour[3]; }
std::array<float, 2> position(const Base& o) { return {o.x, o.y}; }
std::array<float, 2> velocity(const Base& o) { return {o.xVel, o.yVel}; }
bool animationDone(const Sprite& s) {
    // True once a non-looping sprite's frame is within 0.002 of its texture count: with 4
    // textures, a frame of 3.998 or more. With no textures, any frame of -0.002 or more counts as
    // done.
    return !s.animLoop && s.frame >= float(s.textures.size()) - 0.002f;
}

// ---- setters on the bound object ----

enum Redraw : bool { noRedraw = false, redraws = true };

// A REAL field, or a truth field that stores whether the argument is not 0.
template <typename Obj, auto field, Redraw after = redraws>
void fnSet(Runtime& rt) {
    // bound<Obj> refuses the other kind, so a tile-map-only setter bound to a sprite changes
    // nothing and does not redraw.
    Obj* o = bound<Obj>();
    if (!o) return;
    // For example, sprsetxflip 5 stores true, so reading it back gives the truth value, not 5.
    if constexpr (std::is_same_v<std::decay_t<decltype(o->*field)>, bool>)
        o->*field = rt.getIntParam(1) != 0;
    else
        o->*field = rt.getRealParam(1);
    if (after) redraw();
}

void fnSetZOrder(Runtime& rt) {
    if (Base* o = bound()) {
        o->zOrder = rt.getRealParam(1);
        // The list is kept in z order, so the object is relinked after its zOrder changes; without
        // this it would keep its old place in the drawing order.
        o->reinsertInList();
        redraw();
    }
}

void fnSetFrame(Runtime& rt) {
    if (Sprite* s = bound<Sprite>()) {
        s->frame = rt.getRealParam(1);
        // The new frame goes through validateFrame, the same step that follows every change to the
        // texture list.
        s->validateFrame();
        redraw();
    }
}

void fnSetAlpha(Runtime& rt) {
    if (Base* o = bound()) {
        // Only the alpha changes; red, green and blue keep their values.
        o->colour[3] = rt.getRealParam(1);
        redraw();
    }
}

// Two REAL fields from two numbers, or from the first two elements of an array.
template <auto first, auto second, Redraw after = redraws>
void fnSetPair(Runtime& rt) {
    if (Base* o = bound()) {
        // Parameter 2 is the first argument as written, so sprsetpos 10, 20 sets x to 10 and y to
        // 20.
        o->*first = rt.getRealParam(2);
        o->*second = rt.getRealParam(1);
        if (after) redraw();
    }
}

template <auto first, auto second, Redraw after = redraws>
void fnSetPairFromArray(Runtime& rt) {
    if (Base* o = bound()) {
        // A one-element array sets the second field to 0 from readReals' zero fill; it does not
        // leave it as it was.
        std::array<float, 2> v = readReals<2>(rt, 1);
        o->*first = v[0];
        o->*second = v[1];
        if (after) redraw();
    }
}

// An array of fewer than four elements leaves the alpha as it was.
void fnSetColourVec(Runtime& rt) {
    if (Base* o = bound()) {
        std::array<float, 4> v = readReals<4>(rt, 1);
        // A two-element array still copies three values, so its blue becomes 0. Only the first
        // four elements of a longer array are used.
        int count = rt.getArrayDimension(1, 0) < 4 ? 3 : 4;
        std::copy_n(v.begin(), count, o->colour.begin());
        redraw();
    }
}

void fnSetColourRgb(Runtime& rt) {
    if (Base* o = bound()) {
        // Arguments are red, green, blue in that order (parameters 3, 2, 1); the alpha is carried
        // over.
        o->colour = {rt.getRealParam(3), rt.getRealParam(2), rt.getRealParam(1), o->colour[3]};
        redraw();
    }
}

void fnSetColourRgba(Runtime& rt) {
    if (Base* o = bound()) {
        o->colour = {rt.getRealParam(4), rt.getRealParam(3), rt.getRealParam(2),
                     rt.getRealParam(1)};
        redraw();
    }
}

// ---- textures and tiles ----

void fnSetTexture(Runtime& rt) {
    if (Base* o = bound()) {
        // Replaces the whole texture list with just this one.
        o->setTextures({rt.getIntParam(1)});
        redraw();
    }
}

void fnSetTextures(Runtime& rt) {
    if (Base* o = bound()) {
        // An empty array gives an empty texture list.
        o->setTextures(readInts(rt, 1));
        redraw();
    }
}

void fnAddTexture(Runtime& rt) {
    if (Base* o = bound()) {
        // Appends to the list already there, then checks the frame against the longer list.
        o->textures.push_back(rt.getIntParam(1));
        o->validateFrame();
        redraw();
    }
}

void fnAddTextures(Runtime& rt) {
    if (Base* o = bound()) {
        std::vector<int> more = readInts(rt, 1);
        o->textures.insert(o->textures.end(), more.begin(), more.end());
        o->validateFrame();
        redraw();
    }
}

// The array is indexed (column, row); the map keeps its cells row by row.
void fnSetTiles(Runtime& rt) {
    Tilemap* map = bound<Tilemap>();
    if (!map) return;
    // Dimension 0 is the column count and dimension 1 the row count; negative sizes count as 0,
    // and an empty map is still passed to setTiles.
    int columns = std::max(rt.getArrayDimension(1, 0), 0);
    int rows = std::max(rt.getArrayDimension(1, 1), 0);
    std::vector<int> byColumn(size_t(columns) * size_t(rows));
    if (!byColumn.empty()) rt.getIntArrayParam(1, byColumn.data(), 2, columns, rows);
    std::vector<int> byRow(byColumn.size());
    // For 3 columns and 2 rows, cell (1,0) moves from byColumn[2] to byRow[1] and cell (2,1) from
    // byColumn[5] to byRow[5].
    for (size_t x = 0; x < size_t(columns); ++x)
        for (size_t y = 0; y < size_t(rows); ++y)
            byRow[x + size_t(columns) * y] = byColumn[x * size_t(rows) + y];
    map->setTiles(columns, rows, std::move(byRow));
    redraw();
}

// ---- creating, binding and deleting ----

template <SpriteType type>
int createAndBind() {
    // The new handle is bound even when it is 0 at the limit, so later setters find no object.
    int handle = lib().create(type);
    lib().boundHandle = handle;
    return handle;
}

template <SpriteType type>
void fnNew(Runtime& rt) {
    // The handle is returned to the program, which can bind it again later with bindsprite.
    rt.setIntResult(createAndBind<type>());
    redraw();
}

template <SpriteType type>
void fnNewWithTexture(Runtime& rt) {
    int handle = createAndBind<type>();
    // The lookup guards the limit case, where handle 0 has no object to give the texture to.
    if (Base* o = lib().object<Base>(handle)) o->setTextures({rt.getIntParam(1)});
    rt.setIntResult(handle);
    redraw();
}

template <SpriteType type>
void fnNewWithTextures(Runtime& rt) {
    int handle = createAndBind<type>();
    if (Base* o = lib().object<Base>(handle)) o->setTextures(readInts(rt, 1));
    rt.setIntResult(handle);
    redraw();
}

// The bound handle stays: it names nothing until another object takes it.
void fnDelete(Runtime& rt) {
    int handle = rt.getIntParam(1);
    // An invalid handle is ignored, with no redraw.
    if (!lib().sprites.isValid(handle)) return;
    lib().remove(handle);
    redraw();
}

// Any integer is accepted; a handle with no object makes the following setters and bound getters
// do nothing or return 0.
void fnBind(Runtime& rt) { lib().boundHandle = rt.getIntParam(1); }

void fnCopy(Runtime& rt) {
    Base* destination = bound();
    Base* source = lib().object<Base>(rt.getIntParam(1));
    // The destination is the bound object and the source is the handle argument; both must exist,
    // and any two kinds may be copied.
    if (!destination || !source) return;
    destination->copyFrom(*source);
    // Relinked as after sprsetzorder, so its place in the list follows whatever z order it now
    // has.
    destination->reinsertInList();
    redraw();
}

void fnClear(Runtime&) {
    // boundHandle is kept, like a deleted handle in fnDelete.
    lib().removeAll();
    redraw();
}

void fnCount(Runtime& rt) { rt.setIntResult(lib().liveCount); }

// ---- animation ----

// The list is walked to its end before the redraw, whose hook may delete objects.
void animate(float t, void (Base::*operation)(float)) {
    // Every linked object gets the same step t in list order; the forms without an argument pass
    // 1.
    for (Base* o = engine().spriteList; o; o = o->next) (o->*operation)(t);
    redraw();
}

void fnAnimate(Runtime&) { animate(1, &Base::step); }
void fnAnimateBy(Runtime& rt) { animate(rt.getRealParam(1), &Base::step); }
void fnAnimateFrames(Runtime&) { animate(1, &Base::animateFrames); }
void fnAnimateFramesBy(Runtime& rt) { animate(rt.getRealParam(1), &Base::animateFrames); }

// ---- the sprite area and the camera ----

void fnResizeArea(Runtime& rt) {
    // Width is the first argument (parameter 2) and height the second.
    float width = rt.getRealParam(2), height = rt.getRealParam(1);
    // Written so that NaN is refused too: it is not greater than 0.
    if (!(width > 0 && height > 0)) {
        // The error is raised and the area keeps its old size.
        rt.functionError("Width and height must both be greater than 0");
        return;
    }
    engine().areaWidth = width;
    engine().areaHeight = height;
    redraw();
}

// One template serves every float field of the engine through a member pointer: the camera, the
// field of view and the area size.
template <float OpenGLSpriteEngine::*field>
void fnEngineGet(Runtime& rt) {
    rt.setRealResult(engine().*field);
}

template <float OpenGLSpriteEngine::*field>
void fnEngineSet(Runtime& rt) {
    engine().*field = rt.getRealParam(1);
    redraw();
}

// The first argument is the camera's x and the second its y.
void fnCameraSetPosition(Runtime& rt) {
    engine().cameraX = rt.getRealParam(2);
    engine().cameraY = rt.getRealParam(1);
    redraw();
}

void fnCameraSetPositionVec(Runtime& rt) {
    // A one-element array sets cameraY to 0 from the zero fill.
    std::array<float, 2> v = readReals<2>(rt, 1);
    engine().cameraX = v[0];
    engine().cameraY = v[1];
    redraw();
}

void fnCameraPosition(Runtime& rt) {
    setResult(rt, std::array<float, 2>{engine().cameraX, engine().cameraY});
}

// ---- the registration table ----

// A property read from the bound object and, registered again after all of them, by handle.
struct Getter {
    // result is the INT or REAL type; resultDims is 0 for a single value and 1 for an array.
    const char* name;
    int result, resultDims;
    DLLFunction bound, byHandle;
};

// The handle form asks HandleObj, which for the velocities and spin is a sprite only.
template <typename Obj, auto read, typename HandleObj = Obj>
Getter getter(const char* name) {
    // Truth values and integers are INT; a REAL, or an array of them, is REAL.
    using Value = ReadValue<Obj, read>;
    // sprvisible reads a bool and becomes INT with 0 dimensions; sprpos reads a two-float array
    // and becomes REAL with 1 dimension, and so does sprcolor with four floats.
    bool integer = std::is_same_v<Value, bool> || std::is_same_v<Value, int>;
    return {name, integer ? DLL_BASIC_INT : DLL_BASIC_REAL, std::is_arithmetic_v<Value> ? 0 : 1,
            fnGet<Obj, read, Of::Bound>, fnGet<HandleObj, read, Of::Handle>};
}

// Short names for the flags and result type used throughout the tables.
constexpr int none = FN_NO_RESULT, cond = FN_CONDITIONAL_TIMESHARE, real = DLL_BASIC_REAL;

// One name may appear in several rows: the parameter string tells the forms apart. "" means none,
// "i" one INT, "i1" a one-dimensional INT array, "r1" a REAL array, and "rr" two REALs.
const FunctionRow creating[] = {
    {"newsprite", fnNew<SPR_SPRITE>, DLL_BASIC_INT, "", cond},
    {"newsprite", fnNewWithTexture<SPR_SPRITE>, DLL_BASIC_INT, "i", cond},
    {"newsprite", fnNewWithTextures<SPR_SPRITE>, DLL_BASIC_INT, "i1", cond},
    {"newtilemap", fnNew<SPR_TILEMAP>, DLL_BASIC_INT, "", cond},
    {"newtilemap", fnNewWithTexture<SPR_TILEMAP>, DLL_BASIC_INT, "i", cond},
    {"newtilemap", fnNewWithTextures<SPR_TILEMAP>, DLL_BASIC_INT, "i1", cond},
    {"deletesprite", fnDelete, none, "i", cond},
    {"bindsprite", fnBind, none, "i", FN_NO_FLAGS},
    {"sprsettexture", fnSetTexture, none, "i", cond},
    {"sprsettextures", fnSetTextures, none, "i1", cond},
    {"spraddtexture", fnAddTexture, none, "i", cond},
    {"spraddtextures", fnAddTextures, none, "i1", cond},
    {"sprsetframe", fnSetFrame, none, "r", cond},
    {"sprsetx", fnSet<Base, &Base::x>, none, "r", cond},
    {"sprsety", fnSet<Base, &Base::y>, none, "r", cond},
    {"sprsetzorder", fnSetZOrder, none, "r", cond},
    {"sprsetpos", fnSetPairFromArray<&Base::x, &Base::y>, none, "r1", cond},
    {"sprsetpos", fnSetPair<&Base::x, &Base::y>, none, "rr", cond},
    {"sprsetxsize", fnSet<Base, &Base::xSize>, none, "r", cond},
    {"sprsetysize", fnSet<Base, &Base::ySize>, none, "r", cond},
    {"sprsetsize", fnSetPairFromArray<&Base::xSize, &Base::ySize>, none, "r1", cond},
    {"sprsetsize", fnSetPair<&Base::xSize, &Base::ySize>, none, "rr", cond},
    {"sprsetscale", fnSet<Base, &Base::scale>, none, "r", cond},
    {"sprsetxcentre", fnSet<Base, &Base::xCentre>, none, "r", cond},
    {"sprsetycentre", fnSet<Base, &Base::yCentre>, none, "r", cond},
    {"sprsetxflip", fnSet<Base, &Base::xFlip>, none, "i", cond},
    {"sprsetyflip", fnSet<Base, &Base::yFlip>, none, "i", cond},
    {"sprsetvisible", fnSet<Base, &Base::visible>, none, "i", cond},
    {"sprsetangle", fnSet<Base, &Base::angle>, none, "r", cond},
    {"sprsetcolor", fnSetColourVec, none, "r1", cond},
    {"sprsetcolor", fnSetColourRgb, none, "rrr", cond},
    {"sprsetcolor", fnSetColourRgba, none, "rrrr", cond},
    {"sprsetalpha", fnSetAlpha, none, "r", cond},
    {"sprsetparallax", fnSet<Base, &Base::parallax>, none, "i", cond},
    {"sprsetsolid", fnSet<Base, &Base::solid>, none, "i", cond},
    {"sprsetscroll", fnSet<Base, &Base::scroll>, none, "i", cond},
    {"sprsetpersistent", fnSet<Base, &Base::persistent, noRedraw>, none, "i", FN_NO_FLAGS},
    {"resizespritearea", fnResizeArea, none, "rr", cond},
    {"spriteareawidth", fnEngineGet<&OpenGLSpriteEngine::areaWidth>, real, "", FN_NO_FLAGS},
    {"spriteareaheight", fnEngineGet<&OpenGLSpriteEngine::areaHeight>, real, "", FN_NO_FLAGS},
};

// Each entry becomes two functions: the bound form with no arguments and the form that takes a
// handle.
const Getter properties[] = {
    getter<Sprite, &Sprite::frame>("sprframe"),
    getter<Base, &Base::x>("sprx"),
    getter<Base, &Base::y>("spry"),
    getter<Base, position>("sprpos"),
    getter<Base, &Base::zOrder>("sprzorder"),
    getter<Base, &Base::xSize>("sprxsize"),
    getter<Base, &Base::ySize>("sprysize"),
    getter<Base, &Base::scale>("sprscale"),
    getter<Base, &Base::xCentre>("sprxcentre"),
    getter<Base, &Base::yCentre>("sprycentre"),
    getter<Base, &Base::xFlip>("sprxflip"),
    getter<Base, &Base::yFlip>("spryflip"),
    getter<Base, &Base::visible>("sprvisible"),
    getter<Base, &Base::angle>("sprangle"),
    getter<Base, &Base::colour>("sprcolor"),
    getter<Base, alpha>("spralpha"),
    getter<Base, &Base::parallax>("sprparallax"),
    getter<Base, &Base::solid>("sprsolid"),
    getter<Sprite, left>("sprleft"),
    getter<Sprite, right>("sprright"),
    getter<Sprite, top>("sprtop"),
    getter<Sprite, bottom>("sprbottom"),
    getter<Base, &Base::xVel, Sprite>("sprxvel"),
    getter<Base, &Base::yVel, Sprite>("spryvel"),
    getter<Base, velocity, Sprite>("sprvel"),
    getter<Base, &Base::spin, Sprite>("sprspin"),
    getter<Sprite, &Sprite::animSpeed>("spranimspeed"),
    getter<Sprite, &Sprite::animLoop>("spranimloop"),
    getter<Sprite, animationDone>("spranimdone"),
    getter<Base, &Base::scroll>("sprscroll"),
    getter<Base, &Base::persistent>("sprpersistent"),
};

// The velocity, spin and animation setters do not redraw; animatesprites does, once after every
// object has stepped.
const FunctionRow moving[] = {
    {"sprsetxvel", fnSet<Base, &Base::xVel, noRedraw>, none, "r", FN_NO_FLAGS},
    {"sprsetyvel", fnSet<Base, &Base::yVel, noRedraw>, none, "r", FN_NO_FLAGS},
    // Kept as programs know them: the array form does not redraw, the two-number form does.
    {"sprsetvel", fnSetPairFromArray<&Base::xVel, &Base::yVel, noRedraw>, none, "r1", FN_NO_FLAGS},
    {"sprsetvel", fnSetPair<&Base::xVel, &Base::yVel>, none, "rr", FN_NO_FLAGS},
    {"sprsetspin", fnSet<Base, &Base::spin, noRedraw>, none, "r", FN_NO_FLAGS},
    {"sprsetanimspeed", fnSet<Sprite, &Sprite::animSpeed, noRedraw>, none, "r", FN_NO_FLAGS},
    {"sprsetanimloop", fnSet<Sprite, &Sprite::animLoop, noRedraw>, none, "i", FN_NO_FLAGS},
    {"animatesprites", fnAnimate, none, "", cond},
    {"animatesprites", fnAnimateBy, none, "r", cond},
    {"animatespriteframes", fnAnimateFrames, none, "", cond},
    {"animatespriteframes", fnAnimateFramesBy, none, "r", cond},
    {"copysprite", fnCopy, none, "i", cond},
};

const Getter types[] = {
    getter<Base, &Base::type>("sprtype"),
    getter<Tilemap, &Base::flipWidth>("sprxtiles"),
    getter<Tilemap, &Base::flipHeight>("sprytiles"),
};

const FunctionRow tiling[] = {
    {"sprsettiles", fnSetTiles, none, "i2", cond},
    {"sprsetxrepeat", fnSet<Tilemap, &Tilemap::xRepeat>, none, "i", cond},
    {"sprsetyrepeat", fnSet<Tilemap, &Tilemap::yRepeat>, none, "i", cond},
};

const Getter repeats[] = {
    getter<Tilemap, &Tilemap::xRepeat>("sprxrepeat"),
    getter<Tilemap, &Tilemap::yRepeat>("spryrepeat"),
};

// The sprcamerapos row's trailing 1 marks its result as a one-dimensional array.
const FunctionRow viewing[] = {
    {"sprcamerasetx", fnEngineSet<&OpenGLSpriteEngine::cameraX>, none, "r", cond},
    {"sprcamerasety", fnEngineSet<&OpenGLSpriteEngine::cameraY>, none, "r", cond},
    {"sprcamerasetz", fnEngineSet<&OpenGLSpriteEngine::cameraZ>, none, "r", cond},
    {"sprcamerasetpos", fnCameraSetPosition, none, "rr", cond},
    {"sprcamerasetpos", fnCameraSetPositionVec, none, "r1", cond},
    {"sprcamerasetangle", fnEngineSet<&OpenGLSpriteEngine::cameraAngle>, none, "r", cond},
    {"sprcamerax", fnEngineGet<&OpenGLSpriteEngine::cameraX>, real, "", FN_NO_FLAGS},
    {"sprcameray", fnEngineGet<&OpenGLSpriteEngine::cameraY>, real, "", FN_NO_FLAGS},
    {"sprcameraz", fnEngineGet<&OpenGLSpriteEngine::cameraZ>, real, "", FN_NO_FLAGS},
    {"sprcamerapos", fnCameraPosition, real, "", FN_NO_FLAGS, 1},
    {"sprcameraangle", fnEngineGet<&OpenGLSpriteEngine::cameraAngle>, real, "", FN_NO_FLAGS},
    {"sprcamerafov", fnEngineGet<&OpenGLSpriteEngine::fieldOfView>, real, "", FN_NO_FLAGS},
    {"sprcamerasetfov", fnEngineSet<&OpenGLSpriteEngine::fieldOfView>, none, "r", cond},
    {"clearsprites", fnClear, none, "", cond},
    {"spritecount", fnCount, DLL_BASIC_INT, "", FN_NO_FLAGS},
};

template <size_t n>
void registerGetters(IDLL_Vornic_FunctionRegistry& r, const Getter (&table)[n]) {
    // The outer loop over the parameter string registers all of a table's bound forms first and
    // then all of its handle forms. For properties, that is sprframe to sprpersistent with no
    // argument, then the same names again with "i".
    for (const char* params : {"", "i"})
        for (const Getter& g : table) {
            // An empty parameter string picks the bound handler and "i" picks the handle one.
            FunctionRow row{g.name, *params ? g.byHandle : g.bound, g.result, params, FN_NO_FLAGS,
                            g.resultDims};
            // Rows are registered one at a time so the loop can decide each row's order.
            registerFunctionRows(r, &row, 1);
        }
}

}  // namespace

bool SpriteLibrary::load(IDLL_Vornic_FunctionRegistry& r, bool /*flag*/) {
    r.registerIntConstant("spr_invalid", SPR_INVALID);
    r.registerIntConstant("spr_sprite", SPR_SPRITE);
    r.registerIntConstant("spr_tilemap", SPR_TILEMAP);
    // The order fixes each function's index in compiled code.
    registerFunctionRows(r, creating);
    // Getter tables sit between the row tables and each adds its bound forms before its handle
    // forms, so a property inserted into a table shifts the index of every function registered
    // after it.
    registerGetters(r, properties);
    registerFunctionRows(r, moving);
    registerGetters(r, types);
    registerFunctionRows(r, tiling);
    registerGetters(r, repeats);
    registerFunctionRows(r, viewing);
    return true;
}
