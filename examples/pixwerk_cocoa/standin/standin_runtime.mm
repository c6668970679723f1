// Stand-in object model: the root class with reference counts, constant
// strings, autorelease pools and a blocks runtime written from the published
// block ABI. GCC's Objective-C runtime supplies classes and message sends only.
#import <Foundation/Foundation.h>
#include <objc/runtime.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

//-----------------------------------------------------------------------------
// Root class
//-----------------------------------------------------------------------------

// Each object is preceded by its reference count; the header keeps the
// instance itself aligned like any allocation.
struct StandinObjectHeader
{
    long    RefCount;
    long    Deallocating;
};

static StandinObjectHeader* Standin_GetHeader(id obj)
{
    return (StandinObjectHeader*)(void*)((unsigned char*)(void*)obj - sizeof(StandinObjectHeader));
}

// Runs `sel` (.cxx_construct or .cxx_destruct) for each class of the chain
// that defines it itself; construction goes from the root down, destruction up.
static void Standin_RunCxxMethods(id obj, const char* sel_name, bool root_first)
{
    SEL sel = sel_registerName(sel_name);
    Class chain[64];
    int depth = 0;
    for (Class c = object_getClass(obj); c != Nil && depth < 64; c = class_getSuperclass(c))
        chain[depth++] = c;
    for (int i = 0; i < depth; i++)
    {
        Class c = chain[root_first ? depth - 1 - i : i];
        Method own = class_getInstanceMethod(c, sel);
        Class super_class = class_getSuperclass(c);
        if (own == NULL || (super_class != Nil && class_getInstanceMethod(super_class, sel) == own))
            continue;
        IMP imp = method_getImplementation(own);
        ((void (*)(id, SEL))imp)(obj, sel);
    }
}

@implementation NSObject

+ (id)alloc
{
    Class cls = (Class)self;
    size_t size = class_getInstanceSize(cls);
    unsigned char* base = (unsigned char*)calloc(1, sizeof(StandinObjectHeader) + size);
    if (base == NULL)
        return nil;
    ((StandinObjectHeader*)(void*)base)->RefCount = 1;
    id obj = (id)(void*)(base + sizeof(StandinObjectHeader));
    object_setClass(obj, cls);
    Standin_RunCxxMethods(obj, ".cxx_construct", true);
    return obj;
}

- (id)init
{
    return self;
}

- (id)retain
{
    Standin_GetHeader(self)->RefCount++;
    return self;
}

- (oneway void)release
{
    StandinObjectHeader* header = Standin_GetHeader(self);
    if (--header->RefCount == 0 && !header->Deallocating)
    {
        header->Deallocating = 1;
        [self dealloc];
    }
}

- (id)autorelease
{
    extern void Standin_AutoreleaseAdd(id obj);
    Standin_AutoreleaseAdd(self);
    return self;
}

- (void)dealloc
{
    Standin_RunCxxMethods(self, ".cxx_destruct", false);
    free(Standin_GetHeader(self));
}

@end

@implementation NSString
@end

// String literals live in the program's data: references to them are not counted.
@implementation NSConstantString

- (id)retain
{
    return self;
}

- (oneway void)release
{
}

- (id)autorelease
{
    return self;
}

@end

// Characters of a string the layer was handed (all of them are literals).
const char* Standin_StringCharacters(NSString* string)
{
    if (string == nil)
        return "";
    NSConstantString* constant = (NSConstantString*)string;
    return constant->_cString ? constant->_cString : "";
}

//-----------------------------------------------------------------------------
// Autorelease pools
//-----------------------------------------------------------------------------

static std::vector<id>& Standin_AutoreleaseStack()
{
    static std::vector<id> stack;
    return stack;
}

void Standin_AutoreleaseAdd(id obj)
{
    Standin_AutoreleaseStack().push_back(obj);
}

// A pool is the stack depth at its push, plus one so that no pool is null.
extern "C" void* objc_autoreleasePoolPush(void)
{
    return (void*)(uintptr_t)(Standin_AutoreleaseStack().size() + 1);
}

extern "C" void objc_autoreleasePoolPop(void* pool)
{
    std::vector<id>& stack = Standin_AutoreleaseStack();
    size_t depth = (size_t)(uintptr_t)pool - 1;
    // Releasing may autorelease more: pop one at a time.
    while (stack.size() > depth)
    {
        id obj = stack.back();
        stack.pop_back();
        [obj release];
    }
}

//-----------------------------------------------------------------------------
// Blocks runtime
//-----------------------------------------------------------------------------

// Layouts and flags of the published block ABI.
enum
{
    STANDIN_BLOCK_REFCOUNT_MASK     = 0xfffe,
    STANDIN_BLOCK_NEEDS_FREE        = 1 << 24,
    STANDIN_BLOCK_HAS_COPY_DISPOSE  = 1 << 25,
    STANDIN_BLOCK_IS_GLOBAL         = 1 << 28
};

enum
{
    STANDIN_BLOCK_FIELD_IS_OBJECT   = 3,
    STANDIN_BLOCK_FIELD_IS_BLOCK    = 7,
    STANDIN_BLOCK_FIELD_IS_BYREF    = 8,
    STANDIN_BLOCK_FIELD_IS_WEAK     = 16,
    STANDIN_BLOCK_BYREF_CALLER      = 128
};

enum
{
    STANDIN_BLOCK_BYREF_LAYOUT_EXTENDED = 1 << 28
};

struct StandinBlockDescriptor
{
    unsigned long   Reserved;
    unsigned long   Size;
    void          (*Copy)(void* dst, const void* src);     // present with STANDIN_BLOCK_HAS_COPY_DISPOSE
    void          (*Dispose)(const void* block);
};

struct StandinBlock
{
    void*                   Isa;
    volatile int            Flags;
    int                     Reserved;
    void                  (*Invoke)(void* block, ...);
    StandinBlockDescriptor* Descriptor;
};

struct StandinByref
{
    void*           Isa;
    StandinByref*   Forwarding;
    volatile int    Flags;
    int             Size;
    // With STANDIN_BLOCK_HAS_COPY_DISPOSE:
    void          (*Keep)(StandinByref* dst, StandinByref* src);
    void          (*Destroy)(StandinByref* byref);
    // With STANDIN_BLOCK_BYREF_LAYOUT_EXTENDED as well:
    const char*     Layout;
};

extern "C" {
void* _NSConcreteStackBlock[32];
void* _NSConcreteGlobalBlock[32];
void* _NSConcreteMallocBlock[32];
}

extern "C" void* _Block_copy(const void* arg)
{
    if (arg == NULL)
        return NULL;
    StandinBlock* block = (StandinBlock*)arg;
    if (block->Flags & STANDIN_BLOCK_NEEDS_FREE)
    {
        block->Flags += 2;
        return block;
    }
    if (block->Flags & STANDIN_BLOCK_IS_GLOBAL)
        return block;

    StandinBlock* copy = (StandinBlock*)malloc(block->Descriptor->Size);
    if (copy == NULL)
        return NULL;
    memcpy((void*)copy, (const void*)block, block->Descriptor->Size);
    copy->Flags &= ~(STANDIN_BLOCK_REFCOUNT_MASK | 1);
    copy->Flags |= STANDIN_BLOCK_NEEDS_FREE | 2;
    copy->Isa = _NSConcreteMallocBlock;
    // The compiler's copy helper calls back into _Block_object_assign, which
    // retains captured objects: a queued block keeps what it uses alive.
    if (block->Flags & STANDIN_BLOCK_HAS_COPY_DISPOSE)
        block->Descriptor->Copy(copy, block);
    return copy;
}

extern "C" void _Block_release(const void* arg)
{
    if (arg == NULL)
        return;
    StandinBlock* block = (StandinBlock*)arg;
    if ((block->Flags & STANDIN_BLOCK_IS_GLOBAL) || !(block->Flags & STANDIN_BLOCK_NEEDS_FREE))
        return;
    if ((block->Flags & STANDIN_BLOCK_REFCOUNT_MASK) == 0)
        return;
    block->Flags -= 2;
    if ((block->Flags & STANDIN_BLOCK_REFCOUNT_MASK) != 0)
        return;
    if (block->Flags & STANDIN_BLOCK_HAS_COPY_DISPOSE)
        block->Descriptor->Dispose(block);
    free(block);
}

static StandinByref* Standin_ByrefCopy(StandinByref* src)
{
    if ((src->Forwarding->Flags & STANDIN_BLOCK_REFCOUNT_MASK) == 0)
    {
        // First copy: move the variable to the heap; the stack frame and the copier each hold one reference.
        StandinByref* copy = (StandinByref*)malloc((size_t)src->Size);
        if (copy == NULL)
            return src->Forwarding;
        copy->Isa = NULL;
        copy->Flags = src->Flags | STANDIN_BLOCK_NEEDS_FREE | 4;
        copy->Forwarding = copy;
        src->Forwarding = copy;
        copy->Size = src->Size;
        if (src->Flags & STANDIN_BLOCK_HAS_COPY_DISPOSE)
        {
            // The compiler's keep helper moves the variable itself.
            copy->Keep = src->Keep;
            copy->Destroy = src->Destroy;
            if (src->Flags & STANDIN_BLOCK_BYREF_LAYOUT_EXTENDED)
                copy->Layout = src->Layout;
            src->Keep(copy, src);
        }
        else
        {
            size_t header = offsetof(StandinByref, Keep);
            memmove((unsigned char*)copy + header, (const unsigned char*)src + header, (size_t)src->Size - header);
        }
    }
    else if (src->Forwarding->Flags & STANDIN_BLOCK_NEEDS_FREE)
    {
        src->Forwarding->Flags += 2;
    }
    return src->Forwarding;
}

static void Standin_ByrefRelease(StandinByref* byref)
{
    byref = byref->Forwarding;
    if (!(byref->Flags & STANDIN_BLOCK_NEEDS_FREE))
        return;
    byref->Flags -= 2;
    if ((byref->Flags & STANDIN_BLOCK_REFCOUNT_MASK) != 0)
        return;
    if (byref->Flags & STANDIN_BLOCK_HAS_COPY_DISPOSE)
        byref->Destroy(byref);
    free(byref);
}

extern "C" void _Block_object_assign(void* dest, const void* object, const int flags)
{
    void** slot = (void**)dest;
    if (flags & STANDIN_BLOCK_BYREF_CALLER)
    {
        // A __block variable's own helpers: manual retain/release does not retain __block objects.
        *slot = (void*)object;
        return;
    }
    switch (flags & (STANDIN_BLOCK_FIELD_IS_OBJECT | STANDIN_BLOCK_FIELD_IS_BLOCK | STANDIN_BLOCK_FIELD_IS_BYREF))
    {
    case STANDIN_BLOCK_FIELD_IS_BYREF:
        *slot = Standin_ByrefCopy((StandinByref*)object);
        break;
    case STANDIN_BLOCK_FIELD_IS_BLOCK:
        *slot = _Block_copy(object);
        break;
    case STANDIN_BLOCK_FIELD_IS_OBJECT:
        if (!(flags & STANDIN_BLOCK_FIELD_IS_WEAK) && object != NULL)
            [(id)object retain];
        *slot = (void*)object;
        break;
    default:
        *slot = (void*)object;
        break;
    }
}

extern "C" void _Block_object_dispose(const void* object, const int flags)
{
    if (flags & STANDIN_BLOCK_BYREF_CALLER)
        return;
    switch (flags & (STANDIN_BLOCK_FIELD_IS_OBJECT | STANDIN_BLOCK_FIELD_IS_BLOCK | STANDIN_BLOCK_FIELD_IS_BYREF))
    {
    case STANDIN_BLOCK_FIELD_IS_BYREF:
        Standin_ByrefRelease((StandinByref*)object);
        break;
    case STANDIN_BLOCK_FIELD_IS_BLOCK:
        _Block_release(object);
        break;
    case STANDIN_BLOCK_FIELD_IS_OBJECT:
        if (!(flags & STANDIN_BLOCK_FIELD_IS_WEAK) && object != NULL)
            [(id)object release];
        break;
    default:
        break;
    }
}
