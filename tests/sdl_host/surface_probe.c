/* Preloaded into pixwerk_sdl by the window tests: records the framebuffer surfaces the host
   builds (SDL format name, size, depth, pitch), one line each, in $PIXWERK_TEST_SURFACE_LOG,
   so a test can tell which pixel format the host really renders into. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <SDL.h>

typedef SDL_Surface* (SDLCALL *CreateSurfaceFn)(void*, int, int, int, int, Uint32);

SDL_Surface* SDLCALL SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth, int pitch, Uint32 format)
{
    CreateSurfaceFn next = (CreateSurfaceFn)dlsym(RTLD_NEXT, "SDL_CreateRGBSurfaceWithFormatFrom");
    const char* path = getenv("PIXWERK_TEST_SURFACE_LOG");
    if (path != NULL)
    {
        FILE* log = fopen(path, "a");
        if (log != NULL)
        {
            fprintf(log, "%s %d %d %d %d\n", SDL_GetPixelFormatName(format), width, height, depth, pitch);
            fclose(log);
        }
    }
    return next ? next(pixels, width, height, depth, pitch, format) : NULL;
}
