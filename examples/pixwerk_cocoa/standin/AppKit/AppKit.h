// Stand-in AppKit for building pixwerk_cocoa away from macOS: one shared
// application with a headless run loop, windows over an offscreen bitmap,
// views, menus and the drawing context of a display pass.
#pragma once
#include <Foundation/Foundation.h>

// NSView and NSWindow refer to each other, as do NSMenuItem and NSMenu, and the delegate protocol
// mentions NSApplication ahead of its interface. The names therefore have to be known first.
@class NSWindow;
@class NSMenu;
@class NSMenuItem;
@class NSApplication;

typedef NSUInteger NSWindowStyleMask;
// Separate bits, to be combined with |. A window with all four has the mask 1 + 2 + 4 + 8 = 15.
enum
{
    NSWindowStyleMaskTitled         = 1 << 0,
    NSWindowStyleMaskClosable       = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable      = 1 << 3
};

typedef NSUInteger NSBackingStoreType;
enum { NSBackingStoreBuffered = 2 };

typedef NSUInteger NSAutoresizingMaskOptions;
// The bits keep AppKit's positions, where the values between and around them stand for flexible
// margins. Width and height together give 2 + 16 = 18.
enum
{
    NSViewWidthSizable  = 1 << 1,
    NSViewHeightSizable = 1 << 4
};

typedef NSUInteger NSEventModifierFlags;
// A single high bit, the form NSMenuItem keeps in its modifier mask.
enum { NSEventModifierFlagCommand = 1 << 20 };

typedef NSInteger NSApplicationActivationPolicy;
enum { NSApplicationActivationPolicyRegular = 0 };

// Every method is optional, so a sender has to ask respondsToSelector: first; sending one the
// delegate lacks would be an unrecognized selector.
@protocol NSApplicationDelegate
@optional
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender;
- (void)applicationWillTerminate:(NSNotification*)notification;
@end

@interface NSView : NSObject
{
@public  // the layer's own state, reached by the rest of the layer
    NSRect          _standinFrame;
    NSWindow*       _standinWindow;         // not retained: the window owns its content view
    BOOL            _standinNeedsDisplay;
    NSUInteger      _standinAutoresizingMask;
}
- (id)initWithFrame:(NSRect)frame;
- (NSWindow*)window;
- (NSRect)bounds;
- (BOOL)isFlipped;
- (void)setNeedsDisplay:(BOOL)flag;
- (void)setAutoresizingMask:(NSAutoresizingMaskOptions)mask;
- (void)viewDidMoveToWindow;
- (void)drawRect:(NSRect)dirtyRect;
// The view's pointer back to its window is not retained, which avoids a retain cycle. It also
// means the view does not keep the window alive.
@end

@interface NSWindow : NSObject
{
@public
    NSRect              _standinContentRect;
    NSWindowStyleMask   _standinStyleMask;
    NSBackingStoreType  _standinBacking;
    BOOL                _standinDefer;
    NSString*           _standinTitle;
    NSView*             _standinContentView;
    BOOL                _standinAcceptsMouseMoved;
    BOOL                _standinOpaque;
    BOOL                _standinVisible;
    BOOL                _standinKey;
    BOOL                _standinMiniaturized;
    double              _standinBackingScale;
    unsigned char*      _standinBitmap;         // device pixels, bytes B, G, R, A, first row at the top
    int                 _standinBitmapWidth;
    int                 _standinBitmapHeight;
}
- (id)initWithContentRect:(NSRect)contentRect styleMask:(NSWindowStyleMask)style backing:(NSBackingStoreType)backing defer:(BOOL)flag;
- (void)setTitle:(NSString*)title;
- (void)setAcceptsMouseMovedEvents:(BOOL)flag;
- (void)setOpaque:(BOOL)flag;
- (id)contentView;
- (void)setContentView:(NSView*)view;
- (void)makeKeyAndOrderFront:(id)sender;
- (BOOL)isMiniaturized;
- (double)backingScaleFactor;
// The bitmap's width and height count device pixels, while the content rectangle is in points as
// in AppKit. At a backing scale of 2, 100 points cover 200 pixels. Each pixel takes four bytes.
@end

@interface NSMenuItem : NSObject
{
@public
    NSString*               _standinTitle;
    SEL                     _standinAction;
    NSString*               _standinKeyEquivalent;
    NSEventModifierFlags    _standinModifierMask;
    NSMenu*                 _standinSubmenu;
}
- (void)setKeyEquivalentModifierMask:(NSEventModifierFlags)mask;
- (void)setSubmenu:(NSMenu*)menu;
// An item may carry a submenu and a menu holds items, so together they form a tree.
@end

@interface NSMenu : NSObject
{
@public
    NSString*       _standinTitle;
    NSMenuItem**    _standinItems;
    int             _standinItemCount;
}
- (id)initWithTitle:(NSString*)title;
- (NSMenuItem*)addItemWithTitle:(NSString*)title action:(SEL)action keyEquivalent:(NSString*)keyEquivalent;
- (void)addItem:(NSMenuItem*)item;
// addItemWithTitle:action:keyEquivalent: returns the item, which lets the caller set its modifier
// mask or submenu afterwards. Valid indices into the item array run from 0 to the count minus 1.
@end

@interface NSApplication : NSObject
{
@public
    id<NSApplicationDelegate>       _standinDelegate;   // not retained, as in AppKit
    NSMenu*                         _standinMainMenu;
    NSApplicationActivationPolicy   _standinActivationPolicy;
    BOOL                            _standinActivated;
    BOOL                            _standinRunning;
    BOOL                            _standinTerminated;
}
+ (NSApplication*)sharedApplication;
- (void)setDelegate:(id<NSApplicationDelegate>)delegate;
- (void)run;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)policy;
- (void)setMainMenu:(NSMenu*)menu;
- (void)activateIgnoringOtherApps:(BOOL)flag;
- (void)terminate:(id)sender;
// Because the delegate is not retained, whoever sets it must keep it alive for as long as the
// application may message it.
@end

extern NSApplication* NSApp;

// Gives drawing code in drawRect: its way to Core Graphics: currentContext finds the context in
// use, and CGContext returns the handle the drawing calls take.
@interface NSGraphicsContext : NSObject
{
@public
    CGContextRef    _standinCGContext;
}
+ (NSGraphicsContext*)currentContext;
- (CGContextRef)CGContext;
@end
