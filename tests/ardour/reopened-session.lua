-- The session new-session.lua saved, opened again: the VST3 instance must
-- come back with its output level halfway and the LV2 instance with the
-- Driven Horn preset's settings, which Ardour restored from each plug-in's
-- saved state.
--
-- ardour7-lua reopened-session.lua, with BRASSLING_ARDOUR_SESSION and
-- BRASSLING_ARDOUR_LEVELS ("VST3-dB LV2-dB", as the new session printed them).

local folder = os.getenv ("BRASSLING_ARDOUR_SESSION")
local expectedVst3, expectedLv2 = string.match (os.getenv ("BRASSLING_ARDOUR_LEVELS"), "(%S+) (%S+)")

dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "session-checks.lua")

useDummyBackend ()
check (load_session (folder, "brassling") ~= nil, "the saved session opens")
checkEngineRuns ()

local tracks = {}
for track in Session:get_tracks ():iter () do tracks[#tracks + 1] = track end
check (#tracks == 3, "the session holds its three tracks")
letThrough (3)

local vst3Level = tracks[2]:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
local lv2Level = tracks[3]:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterPeak)
print (string.format ("ardour-test: reopened: VST3 %.2f dB (saved %s), LV2 %.2f dB (saved %s)", vst3Level, expectedVst3, lv2Level, expectedLv2))
check (math.abs (vst3Level - tonumber (expectedVst3)) < 0.3, "the VST3 instance plays as it was saved")
check (math.abs (lv2Level - tonumber (expectedLv2)) < 0.2, "the LV2 instance plays as it was saved")
close_session ()
