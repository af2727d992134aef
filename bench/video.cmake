tarvel_bench(video_bench SOURCES video_bench.cpp LIBS tarvel_ruzoz240)
