#pragma once
// The game's file functions: binary files, the table of text files and the single legacy text
// file (builtins_files.cpp); the file system and file names (builtins_file_system.cpp); the
// registry and the INI file (builtins_registry.cpp); programs, the command line, the
// environment, the clipboard and the priority (builtins_programs.cpp); dates (builtins_dates.cpp).
void register_file_functions();
void register_file_system_functions();
void register_registry_functions();
void register_program_functions();
void register_date_functions();

// Everything of this folder in its fixed order, with the secure_mode variable.
void register_system_functions();
