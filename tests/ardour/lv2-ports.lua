-- The LV2 plug-in's six settings as Ardour holds them, on Ardour's own dummy
-- backend: a track fed by Ardour's sine generator (196 Hz, -12 dBFS) through
-- the plug-in. Ardour's controls start at the defaults, hold each LV2
-- preset's values once it is loaded, show the sounded pitch, and automation
-- of one setting is heard.
--
-- ardour7-lua lv2-ports.lua, with BRASSLING_ARDOUR_SESSION (a folder) and
-- BRASSLING_LV2_URI set.

local folder = os.getenv ("BRASSLING_ARDOUR_SESSION")
local lv2Uri = os.getenv ("BRASSLING_LV2_URI")

local function check (condition, message)
    if not condition then error ("ardour-test: " .. message, 0) end
    print ("ardour-test: " .. message)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (folder, "brassling-ports", 48000), "ardour-test: no session")

local track = Session:new_audio_track (1, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):iter () ()
local sine = ARDOUR.LuaAPI.new_plugin (Session, "SinGen", ARDOUR.PluginType.Lua, "")
track:add_processor_by_index (sine, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (sine, 0, 196.0)
ARDOUR.LuaAPI.set_processor_param (sine, 1, -12.0)

local processor = ARDOUR.LuaAPI.new_plugin (Session, lv2Uri, ARDOUR.PluginType.LV2, "")
check (not processor:isnil (), "the LV2 plug-in found")
track:add_processor_by_index (processor, 1, nil, true)
local plugin = processor:to_insert ():plugin (0)

-- Ardour numbers a plug-in's control ports from 0 in port order: latency,
-- free wheeling, enabled, then the six settings, then the pitch.
local symbols = { "input", "gate", "brightness", "mix", "level", "ensemble" }
local firstSetting, pitch = 3, 9

local function control (n) return ARDOUR.LuaAPI.get_processor_param (processor, n, false) end
local function settings ()
    local values = {}
    for i = 1, #symbols do values[i] = control (firstSetting + i - 1) end
    return values
end
local function show (what, values)
    local parts = {}
    for i, symbol in ipairs (symbols) do parts[i] = string.format ("%s %.2f", symbol, values[i]) end
    print ("ardour-test: " .. what .. ": " .. table.concat (parts, ", "))
end
local function same (values, expected)
    for i = 1, #symbols do
        if math.abs (values[i] - expected[i]) > 1e-4 then return false end
    end
    return true
end
local function level () return track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak) end
local function settle () ARDOUR.LuaAPI.usleep (1500000) end

settle ()
show ("a new instance", settings ())
check (same (settings (), { 6, -55, 0.65, 100, -6, 0 }), "Ardour's controls start at the six defaults")
check (math.abs (control (pitch) - 196) < 2, string.format ("the pitch output shows the sine's pitch (%.2f Hz)", control (pitch)))

local presets = {
    { "Solo Trumpet", { 6, -55, 0.75, 100, -6, 0 } },
    { "Brass Section", { 6, -55, 0.65, 100, -8, 1 } },
    { "Muted Horn", { 6, -55, 0.1, 100, -9, 0 } },
    { "Guitar and Horn", { 6, -55, 0.65, 50, -6, 0 } },
    { "Driven Horn", { 6, -55, 0.85, 100, 6, 0 } },
    { "Quiet Pickups", { 24, -70, 0.65, 100, -6, 0 } },
}
for _, preset in ipairs (presets) do
    local name, values = preset[1], preset[2]
    local found = plugin:preset_by_label (name)
    check (found ~= nil and found.valid and plugin:load_preset (found), "the LV2 preset \"" .. name .. "\" loads")
    ARDOUR.LuaAPI.usleep (200000)
    show (name, settings ())
    check (same (settings (), values), "Ardour holds the preset's six values")
end

-- The level automated: Driven Horn's +6 dB at the start, -30 dB from the
-- second second on, played from the start.
local levelControl = processor:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, 13), false)
check (not levelControl:isnil (), "the level port is an automation lane")
local list = levelControl:alist ()
list:add (Temporal.timepos_t (0), 6, false, false)
list:add (Temporal.timepos_t (48000 * 2), 6, false, false)
list:add (Temporal.timepos_t (48000 * 2 + 1), -30, false, false)
list:add (Temporal.timepos_t (48000 * 20), -30, false, false)
levelControl:set_automation_state (ARDOUR.AutoState.Play)
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
local loud = level ()
ARDOUR.LuaAPI.usleep (2500000)
track:peak_meter ():reset_max ()
ARDOUR.LuaAPI.usleep (1500000)
local quiet = level ()
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
print (string.format ("ardour-test: automated level: %.2f dB, then %.2f dB; the level control at %.2f", loud, quiet, control (firstSetting + 4)))
check (quiet < loud - 10, "the automated level is heard")
close_session ()
