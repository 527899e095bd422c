-- A new Ardour session with three tracks, each fed by Ardour's own sine
-- generator (196 Hz, a guitar's open G, at -12 dBFS): the first dry, the second
-- through the VST3 module, the third through the LV2 bundle. Checks the two
-- formats sound alike, that the LV2 presets are heard, that Ardour lists the
-- VST3 preset files, then leaves settings that differ from the defaults for the
-- reopened session to find.
--
-- ardour7-lua new-session.lua, with BRASSLING_ARDOUR_SESSION (a folder) set.

local folder = os.getenv ("BRASSLING_ARDOUR_SESSION")
local lv2Uri = os.getenv ("BRASSLING_LV2_URI")
local presetNames = { "Solo Trumpet", "Brass Section", "Muted Horn", "Guitar and Horn", "Driven Horn", "Quiet Pickups" }

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session-checks.lua")

useDummyBackend ()
assert (create_session (folder, "brassling", 48000), "ardour-test: no session")
checkEngineRuns ()

local tracks = Session:new_audio_track (1, 2, nil, 3, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local iterate = tracks:iter ()
local dry, vst3, lv2 = iterate (), iterate (), iterate ()

local function addSine (track)
    local sine = ARDOUR.LuaAPI.new_plugin (Session, "SinGen", ARDOUR.PluginType.Lua, "")
    assert (not sine:isnil (), "ardour-test: Ardour's sine generator is missing")
    track:add_processor_by_index (sine, 0, nil, true)
    ARDOUR.LuaAPI.set_processor_param (sine, 0, 196.0)
    ARDOUR.LuaAPI.set_processor_param (sine, 1, -12.0)
end

local function addPlugin (track, id, kind)
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
    check (not plugin:isnil (), ARDOUR.PluginType.name (kind) .. " plug-in found")
    track:add_processor_by_index (plugin, 1, nil, true)
    local insert = plugin:to_insert ()
    check (insert:input_streams ():n_audio () == 1 and insert:output_streams ():n_audio () == 2,
           ARDOUR.PluginType.name (kind) .. " plays a mono track out in stereo")
    return insert
end

for _, track in ipairs ({ dry, vst3, lv2 }) do addSine (track) end
local vst3Insert = addPlugin (vst3, "Brassling Guitar", ARDOUR.PluginType.VST3)
local lv2Insert = addPlugin (lv2, lv2Uri, ARDOUR.PluginType.LV2)

-- A track's peak levels, in dBFS, left and right; settle () lets a second
-- and a half of sound through first.
local function levels (track)
    local meter = track:peak_meter ()
    return meter:meter_level (0, ARDOUR.MeterType.MeterPeak), meter:meter_level (1, ARDOUR.MeterType.MeterPeak)
end
local function settle () letThrough (1.5) end

settle ()
local dryLevel = levels (dry)
local vst3Left, vst3Right = levels (vst3)
local lv2Left, lv2Right = levels (lv2)
print (string.format ("ardour-test: defaults: dry %.2f dB, VST3 %.2f/%.2f dB, LV2 %.2f/%.2f dB", dryLevel, vst3Left, vst3Right, lv2Left, lv2Right))
check (math.abs (vst3Left - dryLevel) > 1, "the VST3 plug-in's brass differs from the dry sine")
check (math.abs (vst3Left - lv2Left) < 0.1 and math.abs (vst3Right - lv2Right) < 0.1, "the VST3 and LV2 plug-ins play alike")

-- Ardour reads the VST3 preset files (it looks in ~/.vst3/presets/VENDOR/NAME).
-- They are listed, not loaded: Ardour 7.3 holds its processing lock while it
-- hands a preset to any VST3 plug-in that asks the host, in return, to
-- refresh its parameter values, and the framework's VST3 wrapper always asks;
-- Ardour then waits for that same lock and stops for good (an unmodified
-- example plug-in of the framework does the same). Ardour 7.4 fixes it. The
-- LV2 presets load in Ardour 7.3.
local vst3Plugin = vst3Insert:plugin (0)
for _, name in ipairs (presetNames) do
    local preset = vst3Plugin:preset_by_label (name)
    check (preset ~= nil and preset.valid, "Ardour lists the VST3 preset \"" .. name .. "\"")
end

-- The LV2 presets load, and are heard.
local lv2Plugin = lv2Insert:plugin (0)
local function loadLv2Preset (name)
    local preset = lv2Plugin:preset_by_label (name)
    check (preset ~= nil and preset.valid and lv2Plugin:load_preset (preset), "the LV2 preset \"" .. name .. "\" loads")
    settle ()
    return levels (lv2)
end
local sectionLeft, sectionRight = loadLv2Preset ("Brass Section")
print (string.format ("ardour-test: Brass Section %.2f/%.2f dB", sectionLeft, sectionRight))
check (math.abs (sectionLeft - sectionRight) > 0.3, "the Brass Section preset spreads the horns left and right")
local drivenLeft = loadLv2Preset ("Driven Horn")
print (string.format ("ardour-test: Driven Horn %.2f dB", drivenLeft))
check (drivenLeft > lv2Left + 3, "the Driven Horn preset plays louder than the defaults")

-- The VST3 plug-in's output level turned down from Ardour, to the middle of
-- its range (Ardour shows a VST3 parameter normalised, 0 to 1; the output
-- level is the fifth). Two waits: the meter falls slowly.
ARDOUR.LuaAPI.set_processor_param (vst3Insert, 4, 0.5)
settle ()
settle ()
local quietLeft = levels (vst3)
print (string.format ("ardour-test: VST3 output level halfway %.2f dB", quietLeft))
check (quietLeft < vst3Left - 6, "the VST3 output level set from Ardour is heard")

-- For the reopened session: the levels it must find again.
print (string.format ("ardour-test: saved levels %.2f %.2f", quietLeft, drivenLeft))
check (Session:save_state ("", false, false, false, false, false) == 0, "the session saved")
close_session ()
