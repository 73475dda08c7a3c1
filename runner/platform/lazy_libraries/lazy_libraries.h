#pragma once
// The functions of each library bound on first call (lazy_binding.h) that the program calls,
// as lists X(L, name) for a macro X and the library's tag L. A call of a function missing here
// fails to link ("undefined reference"): add its name to its library's list.

// SDL: the window, input, joysticks, the clipboard and the forms.
#define SDL_FUNCTIONS(X, L)                                                                        \
    X(L, SDL_CaptureMouse)                                                                         \
    X(L, SDL_CreateSystemCursor)                                                                   \
    X(L, SDL_CreateWindow)                                                                         \
    X(L, SDL_Delay)                                                                                \
    X(L, SDL_DestroyWindow)                                                                        \
    X(L, SDL_FreeCursor)                                                                           \
    X(L, SDL_GL_CreateContext)                                                                     \
    X(L, SDL_GL_DeleteContext)                                                                     \
    X(L, SDL_GL_GetCurrentWindow)                                                                  \
    X(L, SDL_GL_GetDrawableSize)                                                                   \
    X(L, SDL_GL_MakeCurrent)                                                                       \
    X(L, SDL_GL_SetAttribute)                                                                      \
    X(L, SDL_GL_SetSwapInterval)                                                                   \
    X(L, SDL_GL_SwapWindow)                                                                        \
    X(L, SDL_GameControllerGetAxis)                                                                \
    X(L, SDL_GameControllerGetButton)                                                              \
    X(L, SDL_GameControllerNameForIndex)                                                           \
    X(L, SDL_GameControllerOpen)                                                                   \
    X(L, SDL_GetClipboardText)                                                                     \
    X(L, SDL_GetCurrentDisplayMode)                                                                \
    X(L, SDL_GetCurrentVideoDriver)                                                                \
    X(L, SDL_GetDefaultCursor)                                                                     \
    X(L, SDL_GetDesktopDisplayMode)                                                                \
    X(L, SDL_GetDisplayMode)                                                                       \
    X(L, SDL_GetError)                                                                             \
    X(L, SDL_GetGlobalMouseState)                                                                  \
    X(L, SDL_GetKeyFromScancode)                                                                   \
    X(L, SDL_GetKeyboardFocus)                                                                     \
    X(L, SDL_GetKeyboardState)                                                                     \
    X(L, SDL_GetModState)                                                                          \
    X(L, SDL_GetMouseFocus)                                                                        \
    X(L, SDL_GetMouseState)                                                                        \
    X(L, SDL_GetNumDisplayModes)                                                                   \
    X(L, SDL_GetPerformanceCounter)                                                                \
    X(L, SDL_GetPerformanceFrequency)                                                              \
    X(L, SDL_GetScancodeFromKey)                                                                   \
    X(L, SDL_GetWindowBordersSize)                                                                 \
    X(L, SDL_GetWindowFlags)                                                                       \
    X(L, SDL_GetWindowID)                                                                          \
    X(L, SDL_GetWindowPosition)                                                                    \
    X(L, SDL_GetWindowSize)                                                                        \
    X(L, SDL_GetWindowTitle)                                                                       \
    X(L, SDL_HasClipboardText)                                                                     \
    X(L, SDL_HideWindow)                                                                           \
    X(L, SDL_InitSubSystem)                                                                        \
    X(L, SDL_IsGameController)                                                                     \
    X(L, SDL_JoystickClose)                                                                        \
    X(L, SDL_JoystickEventState)                                                                   \
    X(L, SDL_JoystickGetAttached)                                                                  \
    X(L, SDL_JoystickGetAxis)                                                                      \
    X(L, SDL_JoystickGetButton)                                                                    \
    X(L, SDL_JoystickGetDeviceInstanceID)                                                          \
    X(L, SDL_JoystickGetHat)                                                                       \
    X(L, SDL_JoystickInstanceID)                                                                   \
    X(L, SDL_JoystickName)                                                                         \
    X(L, SDL_JoystickNumAxes)                                                                      \
    X(L, SDL_JoystickNumButtons)                                                                   \
    X(L, SDL_JoystickNumHats)                                                                      \
    X(L, SDL_JoystickOpen)                                                                         \
    X(L, SDL_JoystickUpdate)                                                                       \
    X(L, SDL_NumJoysticks)                                                                         \
    X(L, SDL_PeepEvents)                                                                           \
    X(L, SDL_PollEvent)                                                                            \
    X(L, SDL_PumpEvents)                                                                           \
    X(L, SDL_PushEvent)                                                                            \
    X(L, SDL_QuitSubSystem)                                                                        \
    X(L, SDL_RaiseWindow)                                                                          \
    X(L, SDL_ResetHint)                                                                            \
    X(L, SDL_SetClipboardText)                                                                     \
    X(L, SDL_SetCursor)                                                                            \
    X(L, SDL_SetHint)                                                                              \
    X(L, SDL_SetHintWithPriority)                                                                  \
    X(L, SDL_SetModState)                                                                          \
    X(L, SDL_SetWindowAlwaysOnTop)                                                                 \
    X(L, SDL_SetWindowBordered)                                                                    \
    X(L, SDL_SetWindowDisplayMode)                                                                 \
    X(L, SDL_SetWindowFullscreen)                                                                  \
    X(L, SDL_SetWindowMinimumSize)                                                                 \
    X(L, SDL_SetWindowPosition)                                                                    \
    X(L, SDL_SetWindowResizable)                                                                   \
    X(L, SDL_SetWindowSize)                                                                        \
    X(L, SDL_SetWindowTitle)                                                                       \
    X(L, SDL_ShowCursor)                                                                           \
    X(L, SDL_ShowMessageBox)                                                                       \
    X(L, SDL_ShowSimpleMessageBox)                                                                 \
    X(L, SDL_ShowWindow)                                                                           \
    X(L, SDL_WarpMouseGlobal)                                                                      \
    X(L, SDL_WarpMouseInWindow)                                                                    \
    X(L, SDL_WasInit)                                                                              \
    X(L, SDL_free)

// OpenAL Soft: the audio device, its sources and effects.
#define OPENAL_FUNCTIONS(X, L)                                                                     \
    X(L, alAuxiliaryEffectSlotf)                                                                   \
    X(L, alAuxiliaryEffectSloti)                                                                   \
    X(L, alBufferData)                                                                             \
    X(L, alDeleteAuxiliaryEffectSlots)                                                             \
    X(L, alDeleteBuffers)                                                                          \
    X(L, alDeleteEffects)                                                                          \
    X(L, alDeleteSources)                                                                          \
    X(L, alDistanceModel)                                                                          \
    X(L, alEffectf)                                                                                \
    X(L, alEffecti)                                                                                \
    X(L, alGenAuxiliaryEffectSlots)                                                                \
    X(L, alGenBuffers)                                                                             \
    X(L, alGenEffects)                                                                             \
    X(L, alGenSources)                                                                             \
    X(L, alGetError)                                                                               \
    X(L, alGetSourcei)                                                                             \
    X(L, alListenerf)                                                                              \
    X(L, alSource3f)                                                                               \
    X(L, alSource3i)                                                                               \
    X(L, alSourceQueueBuffers)                                                                     \
    X(L, alSourcePlay)                                                                             \
    X(L, alSourceRewind)                                                                           \
    X(L, alSourceStop)                                                                             \
    X(L, alSourceUnqueueBuffers)                                                                   \
    X(L, alSourcef)                                                                                \
    X(L, alSourcefv)                                                                               \
    X(L, alSourcei)                                                                                \
    X(L, alcCloseDevice)                                                                           \
    X(L, alcCreateContext)                                                                         \
    X(L, alcDestroyContext)                                                                        \
    X(L, alcGetIntegerv)                                                                           \
    X(L, alcIsExtensionPresent)                                                                    \
    X(L, alcIsRenderFormatSupportedSOFT)                                                           \
    X(L, alcLoopbackOpenDeviceSOFT)                                                                \
    X(L, alcMakeContextCurrent)                                                                    \
    X(L, alcOpenDevice)                                                                            \
    X(L, alcRenderSamplesSOFT)

// libsndfile: decoding WAV, OGG, FLAC and MP3 sounds.
#define SNDFILE_FUNCTIONS(X, L)                                                                    \
    X(L, sf_close)                                                                                 \
    X(L, sf_open_virtual)                                                                          \
    X(L, sf_readf_short)

// FluidSynth: rendering MIDI music.
#define FLUIDSYNTH_FUNCTIONS(X, L)                                                                 \
    X(L, delete_fluid_player)                                                                      \
    X(L, delete_fluid_settings)                                                                    \
    X(L, delete_fluid_synth)                                                                       \
    X(L, fluid_player_add_mem)                                                                     \
    X(L, fluid_player_get_status)                                                                  \
    X(L, fluid_player_play)                                                                        \
    X(L, fluid_player_stop)                                                                        \
    X(L, fluid_set_log_function)                                                                   \
    X(L, fluid_settings_setint)                                                                    \
    X(L, fluid_settings_setnum)                                                                    \
    X(L, fluid_settings_setstr)                                                                    \
    X(L, fluid_synth_sfload)                                                                       \
    X(L, fluid_synth_write_s16)                                                                    \
    X(L, new_fluid_player)                                                                         \
    X(L, new_fluid_settings)                                                                       \
    X(L, new_fluid_synth)

// fontconfig: finding a system font by its family name.
#define FONTCONFIG_FUNCTIONS(X, L)                                                                 \
    X(L, FcConfigSubstitute)                                                                       \
    X(L, FcDefaultSubstitute)                                                                      \
    X(L, FcFontMatch)                                                                              \
    X(L, FcPatternAddBool)                                                                         \
    X(L, FcPatternAddInteger)                                                                      \
    X(L, FcPatternAddString)                                                                       \
    X(L, FcPatternCreate)                                                                          \
    X(L, FcPatternDestroy)                                                                         \
    X(L, FcPatternGetInteger)                                                                      \
    X(L, FcPatternGetString)

// FreeType: rasterising the glyphs of a system font.
#define FREETYPE_FUNCTIONS(X, L)                                                                   \
    X(L, FT_Done_Face)                                                                             \
    X(L, FT_Get_Char_Index)                                                                        \
    X(L, FT_GlyphSlot_Embolden)                                                                    \
    X(L, FT_GlyphSlot_Oblique)                                                                     \
    X(L, FT_Init_FreeType)                                                                         \
    X(L, FT_Load_Glyph)                                                                            \
    X(L, FT_New_Face)                                                                              \
    X(L, FT_Render_Glyph)                                                                          \
    X(L, FT_Set_Char_Size)

// SQLite: the registry store's database.
#define SQLITE_FUNCTIONS(X, L)                                                                     \
    X(L, sqlite3_bind_double)                                                                      \
    X(L, sqlite3_bind_int)                                                                         \
    X(L, sqlite3_bind_text)                                                                        \
    X(L, sqlite3_busy_timeout)                                                                     \
    X(L, sqlite3_clear_bindings)                                                                   \
    X(L, sqlite3_close)                                                                            \
    X(L, sqlite3_column_bytes)                                                                     \
    X(L, sqlite3_column_double)                                                                    \
    X(L, sqlite3_column_int)                                                                       \
    X(L, sqlite3_column_text)                                                                      \
    X(L, sqlite3_errmsg)                                                                           \
    X(L, sqlite3_exec)                                                                             \
    X(L, sqlite3_finalize)                                                                         \
    X(L, sqlite3_open_v2)                                                                          \
    X(L, sqlite3_prepare_v3)                                                                       \
    X(L, sqlite3_reset)                                                                            \
    X(L, sqlite3_step)

// ENet: the sessions of multiplayer games.
#define ENET_FUNCTIONS(X, L)                                                                       \
    X(L, enet_address_set_host)                                                                    \
    X(L, enet_deinitialize)                                                                        \
    X(L, enet_host_check_events)                                                                   \
    X(L, enet_host_connect)                                                                        \
    X(L, enet_host_create)                                                                         \
    X(L, enet_host_destroy)                                                                        \
    X(L, enet_host_flush)                                                                          \
    X(L, enet_host_service)                                                                        \
    X(L, enet_initialize)                                                                          \
    X(L, enet_packet_create)                                                                       \
    X(L, enet_packet_destroy)                                                                      \
    X(L, enet_peer_disconnect)                                                                     \
    X(L, enet_peer_send)                                                                           \
    X(L, enet_socket_get_address)                                                                  \
    X(L, enet_socket_send)                                                                         \
    X(L, enet_socket_set_option)

// libepoxy: the GL version of the current context.
#define EPOXY_FUNCTIONS(X, L) X(L, epoxy_gl_version)

// libepoxy's GL function pointers, through which the drawing device and the forms call GL
// (lazy_binding.h, LAZY_POINTER_LIBRARY).
#define GL_POINTERS(X, L)                                                                          \
    X(L, epoxy_glActiveTexture)                                                                    \
    X(L, epoxy_glAttachShader)                                                                     \
    X(L, epoxy_glBindBuffer)                                                                       \
    X(L, epoxy_glBindFramebuffer)                                                                  \
    X(L, epoxy_glBindRenderbuffer)                                                                 \
    X(L, epoxy_glBindSampler)                                                                      \
    X(L, epoxy_glBindTexture)                                                                      \
    X(L, epoxy_glBindVertexArray)                                                                  \
    X(L, epoxy_glBlendEquation)                                                                    \
    X(L, epoxy_glBlendEquationSeparate)                                                            \
    X(L, epoxy_glBlendFunc)                                                                        \
    X(L, epoxy_glBlendFuncSeparate)                                                                \
    X(L, epoxy_glBlitFramebuffer)                                                                  \
    X(L, epoxy_glBufferData)                                                                       \
    X(L, epoxy_glBufferSubData)                                                                    \
    X(L, epoxy_glCheckFramebufferStatus)                                                           \
    X(L, epoxy_glClear)                                                                            \
    X(L, epoxy_glClearColor)                                                                       \
    X(L, epoxy_glClearDepth)                                                                       \
    X(L, epoxy_glClipControl)                                                                      \
    X(L, epoxy_glCompileShader)                                                                    \
    X(L, epoxy_glCopyTexImage2D)                                                                   \
    X(L, epoxy_glCopyTexSubImage2D)                                                                \
    X(L, epoxy_glCreateProgram)                                                                    \
    X(L, epoxy_glCreateShader)                                                                     \
    X(L, epoxy_glCullFace)                                                                         \
    X(L, epoxy_glDeleteBuffers)                                                                    \
    X(L, epoxy_glDeleteFramebuffers)                                                               \
    X(L, epoxy_glDeleteProgram)                                                                    \
    X(L, epoxy_glDeleteRenderbuffers)                                                              \
    X(L, epoxy_glDeleteSamplers)                                                                   \
    X(L, epoxy_glDeleteShader)                                                                     \
    X(L, epoxy_glDeleteTextures)                                                                   \
    X(L, epoxy_glDeleteVertexArrays)                                                               \
    X(L, epoxy_glDepthFunc)                                                                        \
    X(L, epoxy_glDetachShader)                                                                     \
    X(L, epoxy_glDisable)                                                                          \
    X(L, epoxy_glDrawArrays)                                                                       \
    X(L, epoxy_glDrawElements)                                                                     \
    X(L, epoxy_glDrawElementsBaseVertex)                                                           \
    X(L, epoxy_glEnable)                                                                           \
    X(L, epoxy_glEnableVertexAttribArray)                                                          \
    X(L, epoxy_glFinish)                                                                           \
    X(L, epoxy_glFlush)                                                                            \
    X(L, epoxy_glFramebufferRenderbuffer)                                                          \
    X(L, epoxy_glFramebufferTexture2D)                                                             \
    X(L, epoxy_glFrontFace)                                                                        \
    X(L, epoxy_glGenBuffers)                                                                       \
    X(L, epoxy_glGenFramebuffers)                                                                  \
    X(L, epoxy_glGenRenderbuffers)                                                                 \
    X(L, epoxy_glGenSamplers)                                                                      \
    X(L, epoxy_glGenTextures)                                                                      \
    X(L, epoxy_glGenVertexArrays)                                                                  \
    X(L, epoxy_glGetAttribLocation)                                                                \
    X(L, epoxy_glGetBooleanv)                                                                      \
    X(L, epoxy_glGetError)                                                                         \
    X(L, epoxy_glGetFloatv)                                                                        \
    X(L, epoxy_glGetFramebufferAttachmentParameteriv)                                              \
    X(L, epoxy_glGetIntegerv)                                                                      \
    X(L, epoxy_glGetProgramInfoLog)                                                                \
    X(L, epoxy_glGetProgramiv)                                                                     \
    X(L, epoxy_glGetShaderInfoLog)                                                                 \
    X(L, epoxy_glGetShaderiv)                                                                      \
    X(L, epoxy_glGetString)                                                                        \
    X(L, epoxy_glGetStringi)                                                                       \
    X(L, epoxy_glGetUniformLocation)                                                               \
    X(L, epoxy_glIsEnabled)                                                                        \
    X(L, epoxy_glLinkProgram)                                                                      \
    X(L, epoxy_glPixelStorei)                                                                      \
    X(L, epoxy_glPolygonMode)                                                                      \
    X(L, epoxy_glProvokingVertex)                                                                  \
    X(L, epoxy_glReadBuffer)                                                                       \
    X(L, epoxy_glReadPixels)                                                                       \
    X(L, epoxy_glRenderbufferStorage)                                                              \
    X(L, epoxy_glSamplerParameteri)                                                                \
    X(L, epoxy_glScissor)                                                                          \
    X(L, epoxy_glShaderSource)                                                                     \
    X(L, epoxy_glTexImage2D)                                                                       \
    X(L, epoxy_glTexParameteri)                                                                    \
    X(L, epoxy_glTexSubImage2D)                                                                    \
    X(L, epoxy_glUniform1fv)                                                                       \
    X(L, epoxy_glUniform1i)                                                                        \
    X(L, epoxy_glUniform1iv)                                                                       \
    X(L, epoxy_glUniform2f)                                                                        \
    X(L, epoxy_glUniform2fv)                                                                       \
    X(L, epoxy_glUniform3fv)                                                                       \
    X(L, epoxy_glUniformMatrix3fv)                                                                 \
    X(L, epoxy_glUniformMatrix4fv)                                                                 \
    X(L, epoxy_glUseProgram)                                                                       \
    X(L, epoxy_glVertexAttrib3f)                                                                   \
    X(L, epoxy_glVertexAttribPointer)                                                              \
    X(L, epoxy_glViewport)
