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

-- Codes the program tests: qualification and experience types, evaluations, fitness levels
-- (period in months; a smaller ranking is the harder level, 255 meets no requirement but "N"),
-- phone types and the four qualification levels.
INSERT INTO tbl_zefra_qual_types (qual_type, qual_type_description) VALUES
    ('JOB', 'Qualified in the position'),
    ('TRN', 'Trainee: position task book issued');
INSERT INTO tbl_zefra_exp_types (exp_type, exp_type_description) VALUES
    ('JOB', 'Assignment as a qualified holder of the position'),
    ('TRN', 'Trainee assignment (keeps no qualification current)');
INSERT INTO tbl_zefra_evaluations (eval_code, eval_description) VALUES
    ('S', 'Satisfactory'),
    ('N', 'Satisfactory, no written evaluation'),
    ('U', 'Unsatisfactory (keeps no qualification current)');
INSERT INTO tbl_zefra_fitness_levels (fitness_code, fitness_description, fitness_period, fitness_ranking) VALUES
    ('A', 'Arduous', 12, 1),
    ('M', 'Moderate', 12, 2),
    ('L', 'Light', 12, 3),
    ('N', 'None', 0, 255);
INSERT INTO tbl_zefra_phone_number_types (phone_number_type) VALUES
    ('HOME'), ('WORK'), ('FAX'), ('PAGER');
INSERT INTO tbl_zefra_standards_picklist (standard_name) VALUES
    ('National'), ('State'), ('Region'), ('Agency');

-- Table-driven reference editor: one entry per reference table. The unit code tables come
-- first; their menu positions are fixed.
INSERT INTO tbl_zefra_refdata_objects (rdo_obj_name, rdo_table_name, rdo_menu_caption, rdo_menu_seq) VALUES
    ('frmRefData_nwcgs',        'tbl_zefra_nwcgs',       '&State-NWCG Units',   500),
    ('frmRefData_orgs_level1',  'tbl_zefra_orgs_level1', 'Org Level &1 Codes',  510),
    ('frmRefData_orgs_level2',  'tbl_zefra_orgs_level2', 'Org Level &2 Codes',  520),
    ('frmRefData_orgs_level3',  'tbl_zefra_orgs_level3', 'Org Level &3 Codes',  530),
    ('frmRefData_orgs_level4',  'tbl_zefra_orgs_level4', 'Org Level &4 Codes',  540),
    ('frmRefData_jobs_skills',                    'tbl_zefra_jobs_skills',                    '&Jobs (Positions)',                 600),
    ('frmRefData_courses',                        'tbl_zefra_courses',                        '&Courses',                          610),
    ('frmRefData_standards_picklist',             'tbl_zefra_standards_picklist',             'Standar&ds',                        620),
    ('frmRefData_risk_types',                     'tbl_zefra_risk_types',                     'Ris&k Types',                       630),
    ('frmRefData_qual_types',                     'tbl_zefra_qual_types',                     'Qualification &Types',              640),
    ('frmRefData_exp_types',                      'tbl_zefra_exp_types',                      'E&xperience Types',                 650),
    ('frmRefData_evaluations',                    'tbl_zefra_evaluations',                    '&Evaluations',                      660),
    ('frmRefData_fitness_levels',                 'tbl_zefra_fitness_levels',                 '&Fitness Levels',                   670),
    ('frmRefData_certifiers',                     'tbl_zefra_certifiers',                     'Ce&rtifiers',                       680),
    ('frmRefData_issuers',                        'tbl_zefra_issuers',                        'Task &Book Issuers',                690),
    ('frmRefData_training_locations',             'tbl_zefra_training_locations',             'Training &Locations',               700),
    ('frmRefData_instructor_qualification_levels','tbl_zefra_instructor_qualification_levels','Instructor Qualification Le&vels',  710),
    ('frmRefData_employment_statuses',            'tbl_zefra_employment_statuses',            'E&mployment Statuses',              720),
    ('frmRefData_jet_ports',                      'tbl_zefra_jet_ports',                      'Jet P&orts',                        730),
    ('frmRefData_phone_number_types',             'tbl_zefra_phone_number_types',             'P&hone Number Types',               740),
    ('frmRefData_incidents',                      'tbl_zefra_incidents',                      '&Incidents',                        750),
    ('frmRefData_incident_fuel_types',            'tbl_zefra_incident_fuel_types',            'I&ncident Fuel Types',              760),
    ('frmRefData_incident_size_classes',          'tbl_zefra_incident_size_classes',          'Incident Si&ze Classes',            770),
    ('frmRefData_incident_mgmt_levels',           'tbl_zefra_incident_mgmt_levels',           'Incident Mana&gement Levels',       780);

-- Drop-down lists of the editor's grid columns.
INSERT INTO tbl_zefra_refdata_dropdowns (rdd_dropdown_name, rdd_captions, rdd_table_name) VALUES
    ('ddRisk_types',        -1, 'tbl_zefra_risk_types'),
    ('ddFitness_levels',    -1, 'tbl_zefra_fitness_levels'),
    ('ddStandards',          0, 'tbl_zefra_standards_picklist'),
    ('ddIncident_fuel_types',   -1, 'tbl_zefra_incident_fuel_types'),
    ('ddIncident_size_classes', -1, 'tbl_zefra_incident_size_classes'),
    ('ddIncident_mgmt_levels',  -1, 'tbl_zefra_incident_mgmt_levels');

INSERT INTO tbl_zefra_refdata_dropdown_cols
    (rddc_dropdown_name, rddc_seq, rddc_datafield, rddc_caption, rddc_width) VALUES
    ('ddRisk_types',            1, 'risk_type',              'Type',        0.75),
    ('ddRisk_types',            2, 'risk_type_description',  'Description', 2.5),
    ('ddFitness_levels',        1, 'fitness_code',           'Code',        0.5),
    ('ddFitness_levels',        2, 'fitness_description',    'Description', 1.5),
    ('ddStandards',             1, 'standard_name',          'Standard',    1.5),
    ('ddIncident_fuel_types',   1, 'fuel_type_code',         'Code',        0.75),
    ('ddIncident_fuel_types',   2, 'fuel_type_desc',         'Description', 2.5),
    ('ddIncident_size_classes', 1, 'size_class_code',        'Code',        0.5),
    ('ddIncident_size_classes', 2, 'size_class_desc',        'Description', 2.5),
    ('ddIncident_mgmt_levels',  1, 'mgmt_level',             'Level',       0.75),
    ('ddIncident_mgmt_levels',  2, 'mgmt_level_desc',        'Description', 2.5);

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

-- List checks: -1 the value must be in the list, -2 in the list unless empty, 0 the list only
-- helps. Columns the database ties to a code table check against that table.
INSERT INTO tbl_zefra_refdata_object_cols
    (rdoc_obj_name, rdoc_seq, rdoc_datafield, rdoc_caption, rdoc_width, rdoc_locked,
     rdoc_dropdown_name, rdoc_dropdown_bound_column_name, rdoc_dropdown_LimitToList) VALUES
    ('frmRefData_jobs_skills', 1, 'job_code',                'Job Code',        1.0,  0, NULL, NULL, 0),
    ('frmRefData_jobs_skills', 2, 'job_risk_type',           'Risk Type',       0.75, 0, 'ddRisk_types', 'risk_type', 0),
    ('frmRefData_jobs_skills', 3, 'job_title',               'Job Title',       2.5,  0, NULL, NULL, 0),
    ('frmRefData_jobs_skills', 4, 'job_standard',            'Standard',        1.0,  0, 'ddStandards', 'standard_name', 0),
    ('frmRefData_jobs_skills', 5, 'job_cert_period',         'Cert Period',     0.75, 0, NULL, NULL, 0),
    ('frmRefData_jobs_skills', 6, 'job_fitness_requirement', 'Fit Req',         0.5,  0, 'ddFitness_levels', 'fitness_code', -2),
    ('frmRefData_jobs_skills', 7, 'job_functional_area',     'Functional Area', 1.5,  0, NULL, NULL, 0),
    ('frmRefData_jobs_skills', 8, 'job_active_date',         'Active Date',     0.75, 0, NULL, NULL, 0),
    ('frmRefData_jobs_skills', 9, 'job_inactive_date',       'Inactive Date',   0.75, 0, NULL, NULL, 0),
    ('frmRefData_courses', 1, 'course_code',          'Course Code',   1.0,  0, NULL, NULL, 0),
    ('frmRefData_courses', 2, 'risk_type',            'Risk Type',     0.75, 0, 'ddRisk_types', 'risk_type', -1),
    ('frmRefData_courses', 3, 'course_title',         'Course Title',  3.0,  0, NULL, NULL, 0),
    ('frmRefData_courses', 4, 'course_type',          'Type',          0.75, 0, NULL, NULL, 0),
    ('frmRefData_courses', 5, 'course_hours',         'Course Hours',  0.6,  0, NULL, NULL, 0),
    ('frmRefData_courses', 6, 'course_standard',      'Standard',      1.0,  0, 'ddStandards', 'standard_name', 0),
    ('frmRefData_courses', 7, 'course_active_date',   'Active Date',   0.75, 0, NULL, NULL, 0),
    ('frmRefData_courses', 8, 'course_inactive_date', 'Inactive Date', 0.75, 0, NULL, NULL, 0),
    ('frmRefData_standards_picklist', 1, 'standard_name', 'Standard', 2.0, 0, NULL, NULL, 0),
    ('frmRefData_risk_types', 1, 'risk_type',             'Type',        0.75, 0, NULL, NULL, 0),
    ('frmRefData_risk_types', 2, 'risk_type_description', 'Description', 3.0,  0, NULL, NULL, 0),
    ('frmRefData_qual_types', 1, 'qual_type',             'Type',        0.75, 0, NULL, NULL, 0),
    ('frmRefData_qual_types', 2, 'qual_type_description', 'Description', 3.0,  0, NULL, NULL, 0),
    ('frmRefData_exp_types', 1, 'exp_type',             'Type',        0.75, 0, NULL, NULL, 0),
    ('frmRefData_exp_types', 2, 'exp_type_description', 'Description', 3.3,  0, NULL, NULL, 0),
    ('frmRefData_evaluations', 1, 'eval_code',        'Code',        0.5, 0, NULL, NULL, 0),
    ('frmRefData_evaluations', 2, 'eval_description', 'Description', 3.0, 0, NULL, NULL, 0),
    ('frmRefData_fitness_levels', 1, 'fitness_code',        'Code',        0.5, 0, NULL, NULL, 0),
    ('frmRefData_fitness_levels', 2, 'fitness_description', 'Description', 2.0, 0, NULL, NULL, 0),
    ('frmRefData_fitness_levels', 3, 'fitness_period',      'Period',      0.6, 0, NULL, NULL, 0),
    ('frmRefData_fitness_levels', 4, 'fitness_ranking',     'Ranking',     0.6, 0, NULL, NULL, 0),
    ('frmRefData_certifiers', 1, 'certifier_name',          'Certifier',     2.5, 0, NULL, NULL, 0),
    ('frmRefData_certifiers', 2, 'certifier_inactive_date', 'Inactive Date', 0.4, 0, NULL, NULL, 0),
    ('frmRefData_issuers', 1, 'issuer_name',          'Issuer',        2.5, 0, NULL, NULL, 0),
    ('frmRefData_issuers', 2, 'issuer_inactive_date', 'Inactive Date', 0.4, 0, NULL, NULL, 0),
    ('frmRefData_training_locations', 1, 'tl_facility_name',        'Facility',          2.2,  0, NULL, NULL, 0),
    ('frmRefData_training_locations', 2, 'tl_facility_address',     'Facility Address',  2.5,  0, NULL, NULL, 0),
    ('frmRefData_training_locations', 3, 'tl_sponsoring_agency',    'Sponsoring Agency', 1.5,  0, NULL, NULL, 0),
    ('frmRefData_training_locations', 4, 'tl_facility_information', 'Facility Info',     2.8,  0, NULL, NULL, 0),
    ('frmRefData_training_locations', 5, 'tl_contact_phone',        'Contact Phone',     1.1,  0, NULL, NULL, 0),
    ('frmRefData_training_locations', 6, 'tl_contact_fax',          'Contact Fax',       1.1,  0, NULL, NULL, 0),
    ('frmRefData_instructor_qualification_levels', 1, 'iql_level', 'Level', 2.0, 0, NULL, NULL, 0),
    ('frmRefData_employment_statuses', 1, 'employment_status_abbrev', 'Employment Status', 1.5, 0, NULL, NULL, 0),
    ('frmRefData_employment_statuses', 2, 'employment_status_desc',   'Description',       3.0, 0, NULL, NULL, 0),
    ('frmRefData_jet_ports', 1, 'jet_port_abbrev', 'Code', 0.75, 0, NULL, NULL, 0),
    ('frmRefData_jet_ports', 2, 'jet_port_name',   'Name', 3.0,  0, NULL, NULL, 0),
    ('frmRefData_phone_number_types', 1, 'phone_number_type', 'Phone Number Type', 1.5, 0, NULL, NULL, 0),
    ('frmRefData_incidents', 1, 'incident_no',         'Incident#',     1.25, 0, NULL, NULL, 0),
    ('frmRefData_incidents', 2, 'incident_name',       'Incident Name', 2.5,  0, NULL, NULL, 0),
    ('frmRefData_incidents', 3, 'incident_risk_type',  'Risk Type',     0.75, 0, 'ddRisk_types', 'risk_type', -1),
    ('frmRefData_incidents', 4, 'incident_start_date', 'Start Date',    0.75, 0, NULL, NULL, 0),
    ('frmRefData_incidents', 5, 'incident_fuel_type',  'Fuel Type',     0.75, 0, 'ddIncident_fuel_types', 'fuel_type_code', -2),
    ('frmRefData_incidents', 6, 'incident_size_class', 'Size Class',    0.6,  0, 'ddIncident_size_classes', 'size_class_code', -2),
    ('frmRefData_incidents', 7, 'incident_mgmt_level', 'Mgmt Level',    0.75, 0, 'ddIncident_mgmt_levels', 'mgmt_level', -2),
    ('frmRefData_incident_fuel_types', 1, 'fuel_type_code', 'Code',        0.75, 0, NULL, NULL, 0),
    ('frmRefData_incident_fuel_types', 2, 'fuel_type_desc', 'Description', 3.0,  0, NULL, NULL, 0),
    ('frmRefData_incident_size_classes', 1, 'size_class_code', 'Code',        0.5, 0, NULL, NULL, 0),
    ('frmRefData_incident_size_classes', 2, 'size_class_desc', 'Description', 3.0, 0, NULL, NULL, 0),
    ('frmRefData_incident_mgmt_levels', 1, 'mgmt_level',      'Level',       0.75, 0, NULL, NULL, 0),
    ('frmRefData_incident_mgmt_levels', 2, 'mgmt_level_desc', 'Description', 3.0,  0, NULL, NULL, 0);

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

-- Data exchange: the catalogue of exportable tables ("Persons Info" stands for the person tables).
INSERT INTO tbl_zefra_tables (Table_name, screen_name, import_priority, table_type) VALUES
    ('tbl_zefra_risk_types',             'Risk Types',              1, 'REF'),
    ('tbl_zefra_exp_types',              'Experience Types',        1, 'REF'),
    ('tbl_zefra_evaluations',            'Evaluations',             1, 'REF'),
    ('tbl_zefra_qual_types',             'Qualification Types',     1, 'REF'),
    ('tbl_zefra_fitness_levels',         'Fitness Levels',          1, 'REF'),
    ('tbl_zefra_certifiers',             'Certifiers',              1, 'REF'),
    ('tbl_zefra_issuers',                'Issuers',                 1, 'REF'),
    ('tbl_zefra_training_locations',     'Training Locations',      1, 'TRAIN'),
    ('tbl_zefra_employment_statuses',    'Employment Statuses',     1, 'REF'),
    ('tbl_zefra_jet_ports',              'Jet Ports',               1, 'REF'),
    ('tbl_zefra_phone_number_types',     'Phone Number Types',      1, 'REF'),
    ('tbl_zefra_incident_fuel_types',    'Incident Fuel Types',     1, 'REF'),
    ('tbl_zefra_incident_size_classes',  'Incident Size Classes',   1, 'REF'),
    ('tbl_zefra_incident_mgmt_levels',   'Incident Mgmt Levels',    1, 'REF'),
    ('tbl_zefra_station_info',           'Stations',                1, 'REF'),
    ('tbl_zefra_jobs_skills',            'Positions',               2, 'REF'),
    ('tbl_zefra_incidents',              'Incidents',               2, 'REF'),
    ('tbl_zefra_courses',                'Courses',                 2, 'TRAIN'),
    ('tbl_zefra_courses_equivalencies',  'Course Equivalencies',    3, 'TRAIN'),
    ('tbl_zefra_courses_prereq_jobs',    'Course Position Prereqs', 3, 'TRAIN'),
    ('tbl_zefra_courses_prereq_courses', 'Course Prereqs',          3, 'TRAIN'),
    ('tbl_zefra_jobs_prereq_training',   'Position Training',       3, 'TRAIN'),
    ('tbl_zefra_jobs_prereq_experiences','Position Experience',     3, 'TRAIN'),
    ('tbl_zefra_jobs_currency',          'Position Currency',       3, 'TRAIN'),
    ('tbl_zefra_persons',                'Persons Info',            3, 'PERS'),
    ('tbl_zefra_persons_phone_numbers',  'Phone Numbers',           4, 'PERS'),
    ('tbl_zefra_persons_quals',          'Qualifications',          4, 'PERS'),
    ('tbl_zefra_persons_training',       'Training',                4, 'PERS'),
    ('tbl_zefra_persons_experience',     'Experience',              4, 'PERS'),
    ('tbl_zefra_persons_targets',        'Target Positions',        4, 'PERS'),
    ('tbl_zefra_persons_taskbooks',      'Task Books',              4, 'PERS');

-- Report requests: the reports, listed for every group.
INSERT INTO tbl_zefra_uac_ago_objects (agoo_obj_name, agoo_obj_type, agoo_obj_name_display, agoo_comment) VALUES
    ('rptPersons',                   'acReport', 'Persons',                              'Persons of an organization unit.'),
    ('rptPersonsCerts',              'acReport', 'Person Certifications',                'Who certified each qualification of each person, at what level, and when.'),
    ('rptTargetPrerequisites',       'acReport', 'Target Position Prerequisites',        'Prerequisites of the target positions of each person.'),
    ('rptCheckQualifications',       'acReport', 'Check Qualifications',                 'Qualifications of each person with their status.'),
    ('rptPersonsCrewList',           'acReport', 'Crew List',                            'Persons with their jetport, fitness and phone numbers.'),
    ('rptPersonsFitness',            'acReport', 'Fitness',                              'Fitness level of each person.'),
    ('rptPersonsFitnessExpire',      'acReport', 'Fitness To Expire',                    'Fitness that expires soon.'),
    ('rptIncidentQualCard',          'acReport', 'Incident Qualification Card',          'The incident qualification card with its bar code.'),
    ('rptPersonsQual',               'acReport', 'Person Qualifications',                'Qualifications of each person.'),
    ('rptPersonsQualSummary',        'acReport', 'Qualification Summary',                'Persons by position.'),
    ('rptQualsToExpire',             'acReport', 'Qualifications To Expire',             'Qualifications that expire soon.'),
    ('rptPersonsTargets',            'acReport', 'Target Positions',                     'Target positions of each person.'),
    ('rptTrainingPlanned',           'acReport', 'Training Planned',                     'Courses planned by each person.'),
    ('rptTrainingCourseInstructors', 'acReport', 'Course Instructors',                   'Instructors qualified to teach each course.'),
    ('rptTrainingCourseRoster',      'acReport', 'Course Roster',                        'Students of a scheduled course.'),
    ('rptTrainingNominationForm',    'acReport', 'Training Nomination Form',             'Nomination of persons for a scheduled course.'),
    ('rptTrainingCandidates',        'acReport', 'Training Candidates',                  'Persons whose target positions require a course.'),
    ('rptTrainingNeedsSummary',      'acReport', 'Training Needs Summary',               'Training needs by position.'),
    ('rptTrainingNeedsDetail',       'acReport', 'Training Needs Details',               'Training needs with the persons counted.'),
    ('rptTrainingCoursesNeeded',     'acReport', 'Training Courses Needed By Position',  'Courses still needed for target positions.'),
    ('rptTest',                      'acReport', 'Report Test',                          'Persons meeting a typed condition.'),
    ('rptPersonsByIncident',         'acReport', 'Persons By Incident',                  'Experience of persons on an incident.'),
    ('rptPersonsNeedingReview',      'acReport', 'Persons Needing Review',               'Persons whose review date has come.'),
    ('rptPersonsTaskBooks',          'acReport', 'Position Task Books',                  'Task books of each person.'),
    ('rptTaskBooksToExpire',         'acReport', 'Task Books To Expire',                 'Task books that expire soon.'),
    ('rptTrainingScheduleList',      'acReport', 'Training Schedule',                    'Scheduled courses.'),
    ('rptTrainingCompleted',         'acReport', 'Training Completed',                   'Courses completed by each person.'),
    ('rptTrainingRefresher',         'acReport', 'Training Refresher',                   'Refresher courses due.');

INSERT INTO tbl_zefra_uac_ago_groups_objects (agogo_group_id, agogo_obj_name)
SELECT g.agog_Group_Id, o.agoo_obj_name
FROM tbl_zefra_uac_ago_groups AS g, tbl_zefra_uac_ago_objects AS o;
