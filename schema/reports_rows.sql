-- Reference rows every reports database starts with. Runs after reports.sql.
-- Its version may not be newer than the program's (the first three digits, 500 for 5.0.0).
INSERT INTO tbl_zefra_version_rpts (vr_version, vr_version_date) VALUES ('V5.0.0', '2026-12-13');
-- The card's settings: one row each.
INSERT INTO tbl_zefra_card_defaults (cd_approved_by, cd_date_approved, cd_title) VALUES (NULL, NULL, NULL);
INSERT INTO tbl_zefra_ssn_mask (sm_mask_ssn) VALUES (0);
