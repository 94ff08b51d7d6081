-- Reference rows every reports database starts with. Runs after reports.sql.
-- Its version may not be newer than the program's (the first three digits, 500 for 5.0.0).
INSERT INTO tbl_zefra_version_rpts (vr_version, vr_version_date) VALUES ('V5.0.0', '2026-12-13');
