// Stand-in umbrella header: Foundation and AppKit.
#pragma once
#include <Foundation/Foundation.h>
#include <AppKit/AppKit.h>
