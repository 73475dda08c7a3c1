-- The list workload of bench_ds_vs_lua in a plain Lua table. Prints the best of `runs` times
-- of the workload in seconds: "list <s> <check>".
local n = tonumber(arg[1]) or 100000
local runs = tonumber(arg[2]) or 3

local function list_work()
  local t = {}
  for i = 0, n - 1 do t[#t + 1] = i end
  local s = 0
  for i = 1, #t do s = s + t[i] end
  for i = 1, n do table.remove(t) end
  return s
end

local function best(f)
  local fastest, check = math.huge, 0
  for _ = 1, runs do
    local start = os.clock()
    check = f()
    fastest = math.min(fastest, os.clock() - start)
  end
  return fastest, check
end

print(string.format("list %.6f %d", best(list_work)))
