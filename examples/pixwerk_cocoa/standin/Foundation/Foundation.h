// Stand-in Foundation for building pixwerk_cocoa away from macOS: a root
// class with reference counts, constant strings and the geometry types.
#pragma once
#include <objc/objc.h>
#include <stddef.h>
#include <stdint.h>
#include <CoreGraphics/CoreGraphics.h>
#include <dispatch/dispatch.h>

typedef long            NSInteger;
typedef unsigned long   NSUInteger;
typedef CGRect          NSRect;

static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRectMake(x, y, width, height);
}

// Objects start with one reference, held by whoever called +alloc; the last
// -release runs -dealloc. Instance memory starts zeroed, and the C++ members
// of every class in the chain are constructed after +alloc and destroyed in
// the root -dealloc (this runtime never does it on its own).
__attribute__((objc_root_class))
@interface NSObject
{
    Class isa;
}
+ (id)alloc;
- (id)init;
- (id)retain;
- (oneway void)release;
- (id)autorelease;
- (void)dealloc;
@end

@interface NSString : NSObject
@end

// The compiler lays out @"..." literals as this class: static, never freed.
@interface NSConstantString : NSString
{
@public
    const char*     _cString;
    unsigned int    _length;
}
@end

@class NSNotification;
