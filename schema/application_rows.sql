-- Reference rows every application database starts with. Runs after application.sql.

-- Database version: the first digit must equal the program's major number.
INSERT INTO tbl_zefra_version_info (vi_version, vi_version_date) VALUES ('V5.0.0', '2026-12-13');

-- Business settings and the station counter (the program creates no rows of its own).
INSERT INTO tbl_zefra_parameters (PT_Key, PT_Value) VALUES
    ('pq_expire_warn_mm',   '3'),
    ('ptas_expire_warn_mm', '3'),
    ('ptas--duration_mm',   '36'),
    ('si_station_id',       '0');

-- System rows of the unit code tables: "*" is the all-states code; "(Wildcard)" stands for
-- any code of a level and "(Placeholder)" for a level the unit does not use.
INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name, nwcg_geograpnic_area) VALUES
    ('*', 'wildcard', NULL);
INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev, org_level1_name) VALUES
    ('(Wildcard)', '(Wildcard)'), ('(Placeholder)', '(Placeholder)');
INSERT INTO tbl_zefra_orgs_level2 (org_level2_abbrev, org_level2_name) VALUES
    ('(Wildcard)', '(Wildcard)'), ('(Placeholder)', '(Placeholder)');
INSERT INTO tbl_zefra_orgs_level3 (org_level3_abbrev, org_level3_name) VALUES
    ('(Wildcard)', '(Wildcard)'), ('(Placeholder)', '(Placeholder)');
INSERT INTO tbl_zefra_orgs_level4 (org_level4_abbrev, org_level4_name) VALUES
    ('(Wildcard)', '(Wildcard)'), ('(Placeholder)', '(Placeholder)');

-- The database owner account is never listed nor created by the administration screens.
INSERT INTO tbl_zefra_uac_aug_Excluded_Users (augeu_user_id) VALUES ('ZefraOwner');

-- Table-driven reference editor: the unit code tables.
INSERT INTO tbl_zefra_refdata_objects (rdo_obj_name, rdo_table_name, rdo_menu_caption, rdo_menu_seq) VALUES
    ('frmRefData_nwcgs',        'tbl_zefra_nwcgs',       '&State-NWCG Units',   500),
    ('frmRefData_orgs_level1',  'tbl_zefra_orgs_level1', 'Org Level &1 Codes',  510),
    ('frmRefData_orgs_level2',  'tbl_zefra_orgs_level2', 'Org Level &2 Codes',  520),
    ('frmRefData_orgs_level3',  'tbl_zefra_orgs_level3', 'Org Level &3 Codes',  530),
    ('frmRefData_orgs_level4',  'tbl_zefra_orgs_level4', 'Org Level &4 Codes',  540);

INSERT INTO tbl_zefra_refdata_object_cols
    (rdoc_obj_name, rdoc_seq, rdoc_datafield, rdoc_caption, rdoc_width, rdoc_locked,
     rdoc_dropdown_name, rdoc_dropdown_bound_column_name, rdoc_dropdown_LimitToList) VALUES
    ('frmRefData_nwcgs',       1, 'state_nwcg',           'State-NWCG',         1.0,  0, NULL, NULL, 0),
    ('frmRefData_nwcgs',       2, 'state_nwcg_name',      'Name',               2.5,  0, NULL, NULL, 0),
    ('frmRefData_nwcgs',       3, 'nwcg_geograpnic_area', 'Geographic Area',    1.5,  0, NULL, NULL, 0),
    ('frmRefData_orgs_level1', 1, 'org_level1_abbrev',    'Org Level 1 Code',   1.25, 0, NULL, NULL, 0),
    ('frmRefData_orgs_level1', 2, 'org_level1_name',      'Org Level 1 Name',   3.0,  0, NULL, NULL, 0),
    ('frmRefData_orgs_level2', 1, 'org_level2_abbrev',    'Org Level 2 Code',   1.25, 0, NULL, NULL, 0),
    ('frmRefData_orgs_level2', 2, 'org_level2_name',      'Org Level 2 Name',   3.0,  0, NULL, NULL, 0),
    ('frmRefData_orgs_level3', 1, 'org_level3_abbrev',    'Org Level 3 Code',   1.25, 0, NULL, NULL, 0),
    ('frmRefData_orgs_level3', 2, 'org_level3_name',      'Org Level 3 Name',   3.0,  0, NULL, NULL, 0),
    ('frmRefData_orgs_level4', 1, 'org_level4_abbrev',    'Org Level 4 Code',   1.25, 0, NULL, NULL, 0),
    ('frmRefData_orgs_level4', 2, 'org_level4_name',      'Org Level 4 Name',   3.0,  0, NULL, NULL, 0);

-- Default permission set. For each object the user's group with the lowest priority decides,
-- so the wider rights come first; any permission other than "None" and "RO" is full access,
-- and any data filter other than "OLA" and "Self" is no limit.
INSERT INTO tbl_zefra_uac_ago_groups
    (agog_Group_Id, agog_Permission, agog_data_filter, agog_MemberShip_Priority) VALUES
    ('ZefraManager',          'Full', 'None', 1),
    ('ZefraDataEntry',        'Full', 'OLA',  2),
    ('ZefraDataEntryPrivate', 'Full', 'Self', 3),
    ('ZefraView',             'RO',   'OLA',  4),
    ('ZefraViewPrivate',      'RO',   'Self', 5);

-- Every group lists every screen; the administration screens only for the manager group.
WITH objects (obj_name, is_admin) AS (VALUES
    ('frmZefra_Main', 0),
    ('frmPersonOrgInfo', 0),
    ('frmCertifications', 0),
    ('frmPostFitnessResults', 0),
    ('frmPostExperience', 0),
    ('frmRptReq_Generic', 0),
    ('frmStation_info', 0),
    ('frmRefData_courses_equivalencies', 0),
    ('frmRefData_courses_prereq', 0),
    ('frmRefData_jobs_currency', 0),
    ('frmRefData_jobs_prereq', 0),
    ('frmTraining_WorkforceRequirements', 0),
    ('frmTraining_NeedsAnalysis', 0),
    ('frmTraining_StudentSelections', 0),
    ('frmTraining_InstructorQuals', 0),
    ('frmTraining_scheduled', 0),
    ('frmTraining_PostCourseResults', 0),
    ('frmInstrCoord', 0),
    ('frmPlanTraining', 0),
    ('frmIndividualRossSel', 0),
    ('frmGroupRossExport', 0),
    ('frmIndividualRossDelete', 0),
    ('frmGroupRossDelete', 0),
    ('frmUsersAndGroups', 1),
    ('frmOLA_User_Org', 1),
    ('frmImpExp', 1),
    ('frmCompact', 1),
    ('frmPreferences', 1)
)
INSERT INTO tbl_zefra_uac_ago_groups_objects (agogo_group_id, agogo_obj_name)
SELECT g.agog_Group_Id, o.obj_name
FROM tbl_zefra_uac_ago_groups AS g, objects AS o
WHERE o.is_admin = 0 OR g.agog_Group_Id = 'ZefraManager';

-- The reference tables of the table-driven editor, for every group.
INSERT INTO tbl_zefra_uac_ago_groups_objects (agogo_group_id, agogo_obj_name)
SELECT g.agog_Group_Id, r.rdo_obj_name
FROM tbl_zefra_uac_ago_groups AS g, tbl_zefra_refdata_objects AS r;
