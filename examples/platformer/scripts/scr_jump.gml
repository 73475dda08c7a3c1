// scr_jump(): leave the ground; only possible while standing on something solid.
if (!place_free(x, y + 1)) {
    vspeed = -jump_speed;
    sound_play(snd_jump);
}
