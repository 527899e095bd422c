-- A session saved by Ardour 7.3 with the 1.0.0 LV2 plug-in (tests/ardour/
-- old-session), whose settings lived only in its saved state: the Driven
-- Horn preset on a sine track. Reopened with this build, it must sound as it
-- did: the level the 1.0.0 build played it at (BRASSLING_ARDOUR_OLD_LEVEL).
-- Ardour's controls for the settings, which that session has no values for,
-- are printed: they are what Ardour shows of an old session.
--
-- ardour7-lua old-lv2-session.lua, with BRASSLING_ARDOUR_SESSION (a copy of
-- the session folder) and BRASSLING_ARDOUR_OLD_LEVEL set.

local folder = os.getenv ("BRASSLING_ARDOUR_SESSION")
local savedLevel = tonumber (os.getenv ("BRASSLING_ARDOUR_OLD_LEVEL"))

local function check (condition, message)
    if not condition then error ("ardour-test: " .. message, 0) end
    print ("ardour-test: " .. message)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
check (load_session (folder, "brassling-1.0.0") ~= nil, "the 1.0.0 session opens")

local track = Session:get_tracks ():table ()[1]
local processor = track:nth_plugin (1)
check (not processor:isnil () and processor:display_name () == "Brassling Guitar", "the LV2 instance is there")
ARDOUR.LuaAPI.usleep (3000000)

local level = track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
local shown = {}
for n = 3, 8 do shown[#shown + 1] = string.format ("%.2f", ARDOUR.LuaAPI.get_processor_param (processor, n, false)) end
print ("ardour-test: the old session's controls: " .. table.concat (shown, " "))
print (string.format ("ardour-test: reopened at %.2f dB (the 1.0.0 build: %.2f dB)", level, savedLevel))
check (math.abs (level - savedLevel) < 0.2, "the 1.0.0 session plays as it was saved")
close_session ()
