-- Application database (Zefra): tables and indexes.
-- Declared types are the engine's field types: TEXT(n) Text, LONGTEXT Memo, TINYINT Byte,
-- SMALLINT Integer, INTEGER Long, FLOAT Single, DOUBLE Double, CURRENCY Currency,
-- DATETIME Date/Time (ISO text), YESNO Yes/No (-1/0). Every text column compares without case.

-- Version of the database; the first column of the first row is checked against the program.
CREATE TABLE tbl_zefra_version_info (
    vi_version        TEXT(20) COLLATE NOCASE NOT NULL,
    vi_version_date   DATETIME
);

-- Business settings and the record counter, one row per key.
CREATE TABLE tbl_zefra_parameters (
    PT_Key     TEXT(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    PT_Value   TEXT(255) COLLATE NOCASE
);

-- Application groups: one permission, data filter and priority per workgroup group.
CREATE TABLE tbl_zefra_uac_ago_groups (
    agog_Group_Id              TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    agog_Permission            TEXT(20) COLLATE NOCASE NOT NULL,
    agog_data_filter           TEXT(20) COLLATE NOCASE NOT NULL,
    agog_MemberShip_Priority   SMALLINT NOT NULL
);

-- Objects (screens, reference tables, reports) a group's permission applies to.
CREATE TABLE tbl_zefra_uac_ago_groups_objects (
    agogo_group_id   TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_uac_ago_groups (agog_Group_Id) ON DELETE CASCADE ON UPDATE CASCADE,
    agogo_obj_name   TEXT(64) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (agogo_group_id, agogo_obj_name)
);
-- The permission load sorts by object name.
CREATE INDEX idx_agogo_obj_name ON tbl_zefra_uac_ago_groups_objects (agogo_obj_name);

-- Workgroup users never listed or created by the administration screens.
CREATE TABLE tbl_zefra_uac_aug_Excluded_Users (
    augeu_user_id   TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY
);

-- Workgroup groups whose members are never listed and which are never offered.
CREATE TABLE tbl_zefra_uac_aug_excluded_groups (
    augeg_group_id   TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY
);

-- State-NWCG unit codes; the row "*" named "wildcard" stands for all states.
CREATE TABLE tbl_zefra_nwcgs (
    state_nwcg             TEXT(6)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    state_nwcg_name        TEXT(100) COLLATE NOCASE,
    nwcg_geograpnic_area   TEXT(50)  COLLATE NOCASE
);

-- Organisation level codes; each level also holds "(Wildcard)" and "(Placeholder)".
CREATE TABLE tbl_zefra_orgs_level1 (
    org_level1_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level1_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level2 (
    org_level2_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level2_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level3 (
    org_level3_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level3_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level4 (
    org_level4_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level4_name     TEXT(100) COLLATE NOCASE
);

-- Reference tables: one row per code. A code that rows elsewhere hold follows a change of the
-- code (ON UPDATE CASCADE); a code still in use cannot be deleted.

-- Risk types of courses and incidents.
CREATE TABLE tbl_zefra_risk_types (
    risk_type               TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    risk_type_description   TEXT(100) COLLATE NOCASE
);

-- Experience types; "TRN" is trainee experience, which keeps no qualification current.
CREATE TABLE tbl_zefra_exp_types (
    exp_type               TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    exp_type_description   TEXT(100) COLLATE NOCASE
);

-- Evaluations of an experience; "U" keeps no qualification current.
CREATE TABLE tbl_zefra_evaluations (
    eval_code          TEXT(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    eval_description   TEXT(100) COLLATE NOCASE
);

-- Qualification types: "JOB" qualified, "TRN" trainee.
CREATE TABLE tbl_zefra_qual_types (
    qual_type               TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    qual_type_description   TEXT(100) COLLATE NOCASE
);

-- Fitness levels: the period in months a result lasts; a smaller ranking is the harder level.
CREATE TABLE tbl_zefra_fitness_levels (
    fitness_code          TEXT(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    fitness_description   TEXT(100) COLLATE NOCASE,
    fitness_period        SMALLINT  CHECK (fitness_period >= 0),
    fitness_ranking       TINYINT   CHECK (fitness_ranking BETWEEN 0 AND 255)
);

-- Certifiers and task-book issuers; a withdrawn one keeps its row with an inactive date.
CREATE TABLE tbl_zefra_certifiers (
    certifier_name            TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    certifier_inactive_date   DATETIME
);

CREATE TABLE tbl_zefra_issuers (
    issuer_name            TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    issuer_inactive_date   DATETIME
);

-- Facilities where courses are held.
CREATE TABLE tbl_zefra_training_locations (
    tl_facility_name          TEXT(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    tl_facility_address       TEXT(255) COLLATE NOCASE,
    tl_sponsoring_agency      TEXT(50)  COLLATE NOCASE,
    tl_facility_information   TEXT(255) COLLATE NOCASE,
    tl_contact_phone          TEXT(25)  COLLATE NOCASE,
    tl_contact_fax            TEXT(25)  COLLATE NOCASE
);

CREATE TABLE tbl_zefra_instructor_qualification_levels (
    iql_level   TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE tbl_zefra_employment_statuses (
    employment_status_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    employment_status_desc     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_jet_ports (
    jet_port_abbrev   TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    jet_port_name     TEXT(100) COLLATE NOCASE
);

-- Phone number types; "HOME", "WORK", "FAX" and "PAGER" are read by the roster and the export.
CREATE TABLE tbl_zefra_phone_number_types (
    phone_number_type   TEXT(10) COLLATE NOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE tbl_zefra_incident_fuel_types (
    fuel_type_code   TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    fuel_type_desc   TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_incident_size_classes (
    size_class_code   TEXT(5)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    size_class_desc   TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_incident_mgmt_levels (
    mgmt_level        TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    mgmt_level_desc   TEXT(100) COLLATE NOCASE
);

-- Standards (qualification levels) that rules and qualifications name.
CREATE TABLE tbl_zefra_standards_picklist (
    standard_name   TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY
);

-- Positions. A position is its code and risk type together; the risk type is free text, as
-- positions travel between installations without the risk-type table.
CREATE TABLE tbl_zefra_jobs_skills (
    job_code                  TEXT(20)  COLLATE NOCASE NOT NULL,
    job_risk_type             TEXT(20)  COLLATE NOCASE NOT NULL,
    job_title                 TEXT(100) COLLATE NOCASE,
    job_standard              TEXT(50)  COLLATE NOCASE,
    job_cert_period           SMALLINT  CHECK (job_cert_period >= 0),
    job_fitness_requirement   TEXT(5)   COLLATE NOCASE
        REFERENCES tbl_zefra_fitness_levels (fitness_code) ON UPDATE CASCADE,
    job_functional_area       TEXT(50)  COLLATE NOCASE,
    job_active_date           DATETIME,
    job_inactive_date         DATETIME,
    PRIMARY KEY (job_code, job_risk_type)
);
CREATE INDEX idx_job_fitness_requirement ON tbl_zefra_jobs_skills (job_fitness_requirement);

-- Courses, keyed by code and risk type.
CREATE TABLE tbl_zefra_courses (
    course_code            TEXT(20)  COLLATE NOCASE NOT NULL,
    risk_type              TEXT(20)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_risk_types (risk_type) ON UPDATE CASCADE,
    course_title           TEXT(100) COLLATE NOCASE,
    course_type            TEXT(20)  COLLATE NOCASE,
    course_hours           DOUBLE    CHECK (course_hours >= 0),
    course_standard        TEXT(50)  COLLATE NOCASE,
    course_active_date     DATETIME,
    course_inactive_date   DATETIME,
    PRIMARY KEY (course_code, risk_type)
);
CREATE INDEX idx_courses_risk_type ON tbl_zefra_courses (risk_type);

-- Incidents on which experience is gained; the list shows the newest first.
CREATE TABLE tbl_zefra_incidents (
    incident_no           TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    incident_name         TEXT(100) COLLATE NOCASE NOT NULL,
    incident_risk_type    TEXT(20)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_risk_types (risk_type) ON UPDATE CASCADE,
    incident_start_date   DATETIME  NOT NULL,
    incident_fuel_type    TEXT(10)  COLLATE NOCASE
        REFERENCES tbl_zefra_incident_fuel_types (fuel_type_code) ON UPDATE CASCADE,
    incident_size_class   TEXT(5)   COLLATE NOCASE
        REFERENCES tbl_zefra_incident_size_classes (size_class_code) ON UPDATE CASCADE,
    incident_mgmt_level   TEXT(10)  COLLATE NOCASE
        REFERENCES tbl_zefra_incident_mgmt_levels (mgmt_level) ON UPDATE CASCADE
);
CREATE INDEX idx_incident_start ON tbl_zefra_incidents (incident_start_date, incident_no);
CREATE INDEX idx_incident_risk_type ON tbl_zefra_incidents (incident_risk_type);
CREATE INDEX idx_incident_fuel_type ON tbl_zefra_incidents (incident_fuel_type);
CREATE INDEX idx_incident_size_class ON tbl_zefra_incidents (incident_size_class);
CREATE INDEX idx_incident_mgmt_level ON tbl_zefra_incidents (incident_mgmt_level);

-- Rules between positions and courses. The rules of a position or course go with it (ON DELETE
-- CASCADE on the owner's key); a position or course another rule names as prerequisite,
-- equivalent or currency position cannot be deleted while that rule exists.

-- A completed equivalent course counts as the course; one row per direction.
CREATE TABLE tbl_zefra_courses_equivalencies (
    equiv_course_code           TEXT(20) COLLATE NOCASE NOT NULL,
    equiv_course_risk_type      TEXT(20) COLLATE NOCASE NOT NULL,
    equiv_course_eq_code        TEXT(20) COLLATE NOCASE NOT NULL,
    equiv_course_eq_risk_type   TEXT(20) COLLATE NOCASE NOT NULL,
    equiv_course_standard       TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (equiv_course_code, equiv_course_risk_type, equiv_course_eq_code, equiv_course_eq_risk_type),
    FOREIGN KEY (equiv_course_code, equiv_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (equiv_course_eq_code, equiv_course_eq_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_equiv_eq_course ON tbl_zefra_courses_equivalencies (equiv_course_eq_code, equiv_course_eq_risk_type);
CREATE INDEX idx_equiv_standard ON tbl_zefra_courses_equivalencies (equiv_course_standard);

-- Positions required ("RJ") or suggested ("SJ") before a course, in groups and sub-groups.
CREATE TABLE tbl_zefra_courses_prereq_jobs (
    cpj_course_code         TEXT(20) COLLATE NOCASE NOT NULL,
    cpj_risk_type           TEXT(20) COLLATE NOCASE NOT NULL,
    cpj_p_job_code          TEXT(20) COLLATE NOCASE NOT NULL,
    cpj_p_risk_type         TEXT(20) COLLATE NOCASE NOT NULL,
    cpj_exp_group_no        SMALLINT NOT NULL,
    cpj_exp_sub_group_no    SMALLINT NOT NULL,
    cpj_exp_bool_operator   TEXT(3)  COLLATE NOCASE,
    cpj_p_type              TEXT(2)  COLLATE NOCASE NOT NULL CHECK (cpj_p_type IN ('RJ', 'SJ')),
    cpj_standard            TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (cpj_course_code, cpj_risk_type, cpj_p_job_code, cpj_p_risk_type),
    FOREIGN KEY (cpj_course_code, cpj_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (cpj_p_job_code, cpj_p_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_cpj_p_job ON tbl_zefra_courses_prereq_jobs (cpj_p_job_code, cpj_p_risk_type);
CREATE INDEX idx_cpj_standard ON tbl_zefra_courses_prereq_jobs (cpj_standard);

-- Courses required ("RT") or suggested ("ST") before a course.
CREATE TABLE tbl_zefra_courses_prereq_courses (
    cpc_course_code          TEXT(20) COLLATE NOCASE NOT NULL,
    cpc_risk_type            TEXT(20) COLLATE NOCASE NOT NULL,
    cpc_p_course_code        TEXT(20) COLLATE NOCASE NOT NULL,
    cpc_p_course_risk_type   TEXT(20) COLLATE NOCASE NOT NULL,
    cpc_p_type               TEXT(2)  COLLATE NOCASE NOT NULL CHECK (cpc_p_type IN ('RT', 'ST')),
    cpc_standard             TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (cpc_course_code, cpc_risk_type, cpc_p_course_code, cpc_p_course_risk_type),
    FOREIGN KEY (cpc_course_code, cpc_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (cpc_p_course_code, cpc_p_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE,
    -- A course cannot come before itself.
    CHECK (NOT (cpc_p_course_code = cpc_course_code AND cpc_p_course_risk_type = cpc_risk_type))
);
CREATE INDEX idx_cpc_p_course ON tbl_zefra_courses_prereq_courses (cpc_p_course_code, cpc_p_course_risk_type);
CREATE INDEX idx_cpc_standard ON tbl_zefra_courses_prereq_courses (cpc_standard);

-- Courses required ("RT") or suggested ("ST") for a position.
CREATE TABLE tbl_zefra_jobs_prereq_training (
    jpt_job_code             TEXT(20) COLLATE NOCASE NOT NULL,
    jpt_risk_type            TEXT(20) COLLATE NOCASE NOT NULL,
    jpt_p_course_code        TEXT(20) COLLATE NOCASE NOT NULL,
    jpt_p_course_risk_type   TEXT(20) COLLATE NOCASE NOT NULL,
    jpt_p_type               TEXT(2)  COLLATE NOCASE NOT NULL CHECK (jpt_p_type IN ('RT', 'ST')),
    jpt_standard             TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (jpt_job_code, jpt_risk_type, jpt_p_course_code, jpt_p_course_risk_type),
    FOREIGN KEY (jpt_job_code, jpt_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (jpt_p_course_code, jpt_p_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE
);
-- Student selection finds the positions that ask for a scheduled course.
CREATE INDEX idx_jpt_p_course ON tbl_zefra_jobs_prereq_training (jpt_p_course_code, jpt_p_course_risk_type);
CREATE INDEX idx_jpt_standard ON tbl_zefra_jobs_prereq_training (jpt_standard);

-- Earlier positions needed as holder ("JOB") or trainee ("TRN"), in numbered groups. The same
-- earlier position may stand in several groups.
CREATE TABLE tbl_zefra_jobs_prereq_experiences (
    jpe_job_code        TEXT(20) COLLATE NOCASE NOT NULL,
    jpe_risk_type       TEXT(20) COLLATE NOCASE NOT NULL,
    jpe_p_prereq_type   TEXT(10) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_qual_types (qual_type) ON UPDATE CASCADE,
    jpe_p_job_code      TEXT(20) COLLATE NOCASE NOT NULL,
    jpe_p_risk_type     TEXT(20) COLLATE NOCASE NOT NULL,
    jpe_exp_group_no    SMALLINT NOT NULL,
    jpe_standard        TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (jpe_job_code, jpe_risk_type, jpe_exp_group_no, jpe_p_prereq_type, jpe_p_job_code, jpe_p_risk_type),
    FOREIGN KEY (jpe_job_code, jpe_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (jpe_p_job_code, jpe_p_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_jpe_p_job ON tbl_zefra_jobs_prereq_experiences (jpe_p_job_code, jpe_p_risk_type);
CREATE INDEX idx_jpe_p_prereq_type ON tbl_zefra_jobs_prereq_experiences (jpe_p_prereq_type);
CREATE INDEX idx_jpe_standard ON tbl_zefra_jobs_prereq_experiences (jpe_standard);

-- Other positions whose assignments keep a qualification in the position current. A rule may
-- name the position itself.
CREATE TABLE tbl_zefra_jobs_currency (
    jc_job_code      TEXT(20) COLLATE NOCASE NOT NULL,
    jc_risk_type     TEXT(20) COLLATE NOCASE NOT NULL,
    jc_c_job_code    TEXT(20) COLLATE NOCASE NOT NULL,
    jc_c_risk_type   TEXT(20) COLLATE NOCASE NOT NULL,
    jc_standard      TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    PRIMARY KEY (jc_job_code, jc_risk_type, jc_c_job_code, jc_c_risk_type),
    FOREIGN KEY (jc_job_code, jc_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON DELETE CASCADE ON UPDATE CASCADE,
    FOREIGN KEY (jc_c_job_code, jc_c_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
-- The currency update looks up the positions an experience keeps current.
CREATE INDEX idx_jc_c_job ON tbl_zefra_jobs_currency (jc_c_job_code, jc_c_risk_type);
CREATE INDEX idx_jc_standard ON tbl_zefra_jobs_currency (jc_standard);

-- Persons. The unit columns are not tied to the code tables by foreign keys: the screens check
-- them, imports bring persons and unit codes in an order of their own, and the unit tables' own
-- triggers keep a code in use and carry a changed one (below the workforce requirements). The other
-- code columns are tied to their tables and follow a changed code.
CREATE TABLE tbl_zefra_persons (
    p_person_id                   TEXT(9)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    p_last_name                   TEXT(50)  COLLATE NOCASE NOT NULL,
    p_first_name                  TEXT(50)  COLLATE NOCASE NOT NULL,
    p_middle_initial              TEXT(1)   COLLATE NOCASE,
    p_name_last_first_mi          TEXT(104) COLLATE NOCASE,
    p_job_title                   TEXT(100) COLLATE NOCASE,
    p_state_nwcg                  TEXT(6)   COLLATE NOCASE NOT NULL,
    p_org_level1                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level2                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level3                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level4                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_employment_status           TEXT(20)  COLLATE NOCASE
        REFERENCES tbl_zefra_employment_statuses (employment_status_abbrev) ON UPDATE CASCADE,
    p_primary_jet_port            TEXT(10)  COLLATE NOCASE
        REFERENCES tbl_zefra_jet_ports (jet_port_abbrev) ON UPDATE CASCADE,
    p_secondary_jet_port          TEXT(10)  COLLATE NOCASE
        REFERENCES tbl_zefra_jet_ports (jet_port_abbrev) ON UPDATE CASCADE,
    p_available                   SMALLINT  CHECK (p_available IN (-1, 0)),
    p_availability_comment        TEXT(255) COLLATE NOCASE,
    p_availability_last_updated   DATETIME,
    p_review_date                 DATETIME,
    p_quals_updated               DATETIME,
    p_ant_separation_date         DATETIME,
    p_electronic_address          TEXT(50)  COLLATE NOCASE,
    p_home_address_line1          TEXT(100) COLLATE NOCASE,
    p_home_address_city           TEXT(50)  COLLATE NOCASE,
    p_home_address_state          TEXT(20)  COLLATE NOCASE,
    p_home_address_zip            TEXT(10)  COLLATE NOCASE,
    p_emergency_contact           LONGTEXT  COLLATE NOCASE,
    p_date_of_birth               DATETIME,
    p_sex                         TEXT(1)   COLLATE NOCASE,
    p_height                      TEXT(20)  COLLATE NOCASE,
    p_weight                      DOUBLE,
    p_blood_type                  TEXT(5)   COLLATE NOCASE,
    p_allergies                   TEXT(255) COLLATE NOCASE,
    p_medications                 TEXT(255) COLLATE NOCASE,
    p_clothing_size               TEXT(20)  COLLATE NOCASE,
    p_fitness_level               TEXT(5)   COLLATE NOCASE
        REFERENCES tbl_zefra_fitness_levels (fitness_code) ON UPDATE CASCADE,
    p_fitness_certifier           TEXT(50)  COLLATE NOCASE
        REFERENCES tbl_zefra_certifiers (certifier_name) ON UPDATE CASCADE,
    p_fitness_effective_date      DATETIME,
    p_fitness_expiration_date     DATETIME,
    p_fitness_comment             TEXT(255) COLLATE NOCASE,
    p_created_by                  TEXT(20)  COLLATE NOCASE,
    p_created_date                DATETIME,
    p_modified_by                 TEXT(20)  COLLATE NOCASE,
    p_modified_date               DATETIME
);
-- Name lists and searches sort by the composed name, then the id (so the key pass needs no table
-- read); reports by last and first name.
CREATE INDEX idx_p_name_last_first_mi ON tbl_zefra_persons (p_name_last_first_mi, p_person_id);
CREATE INDEX idx_p_last_first ON tbl_zefra_persons (p_last_name, p_first_name);
-- Organisation filters, selections and deletions match the whole unit, state first.
CREATE INDEX idx_p_unit ON tbl_zefra_persons
    (p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4);
-- The code tables' changes and deletions look up the persons holding a code.
CREATE INDEX idx_p_employment_status ON tbl_zefra_persons (p_employment_status);
CREATE INDEX idx_p_primary_jet_port ON tbl_zefra_persons (p_primary_jet_port);
CREATE INDEX idx_p_secondary_jet_port ON tbl_zefra_persons (p_secondary_jet_port);
CREATE INDEX idx_p_fitness_level ON tbl_zefra_persons (p_fitness_level);
CREATE INDEX idx_p_fitness_certifier ON tbl_zefra_persons (p_fitness_certifier);

-- Phone numbers of a person; a duplicate row is refused. They go with their person.
CREATE TABLE tbl_zefra_persons_phone_numbers (
    pph_person_id           TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    pph_phone_number_type   TEXT(10) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_phone_number_types (phone_number_type) ON UPDATE CASCADE,
    pph_phone_number        TEXT(25) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (pph_person_id, pph_phone_number_type, pph_phone_number)
);
CREATE INDEX idx_pph_phone_number_type ON tbl_zefra_persons_phone_numbers (pph_phone_number_type);

-- Station addresses; the id is ten digits from the counter "si_station_id" of the parameters.
CREATE TABLE tbl_zefra_station_info (
    si_station_id              TEXT(10)  COLLATE NOCASE NOT NULL PRIMARY KEY
        CHECK (length(si_station_id) = 10 AND si_station_id NOT GLOB '*[^0-9]*'),
    si_station_address_line1   TEXT(100) COLLATE NOCASE NOT NULL,
    si_station_address_city    TEXT(50)  COLLATE NOCASE NOT NULL,
    si_station_address_state   TEXT(20)  COLLATE NOCASE NOT NULL,
    si_station_address_zip     TEXT(10)  COLLATE NOCASE NOT NULL
);
-- The station screen lists stations by city, state and street.
CREATE INDEX idx_si_city_state_line1 ON tbl_zefra_station_info
    (si_station_address_city, si_station_address_state, si_station_address_line1);

-- The station of an organisation unit: one per unit. The links go with their station. As with
-- persons, the unit columns are checked by the screen and kept by the unit tables' triggers.
CREATE TABLE tbl_zefra_orgs_stations (
    os_station_id          TEXT(10) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_station_info (si_station_id) ON DELETE CASCADE ON UPDATE CASCADE,
    os_state_nwcg          TEXT(6)  COLLATE NOCASE NOT NULL,
    os_org_level1_abbrev   TEXT(20) COLLATE NOCASE NOT NULL,
    os_org_level2_abbrev   TEXT(20) COLLATE NOCASE NOT NULL,
    os_org_level3_abbrev   TEXT(20) COLLATE NOCASE NOT NULL,
    os_org_level4_abbrev   TEXT(20) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (os_state_nwcg, os_org_level1_abbrev, os_org_level2_abbrev,
                 os_org_level3_abbrev, os_org_level4_abbrev)
);
CREATE INDEX idx_os_station_id ON tbl_zefra_orgs_stations (os_station_id);

-- Users linked to the person whose records they may see under the "Self" filter.
-- The link goes with its person.
CREATE TABLE tbl_zefra_uac_aug_user_persons (
    augup_user_id     TEXT(20) COLLATE NOCASE NOT NULL,
    augup_person_id   TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    augup_comment     LONGTEXT COLLATE NOCASE,
    PRIMARY KEY (augup_user_id, augup_person_id)
);
CREATE INDEX idx_augup_person_id ON tbl_zefra_uac_aug_user_persons (augup_person_id);

-- The person-detail tables below go with their person (ON DELETE CASCADE) and follow a changed
-- person id (ON UPDATE CASCADE); their keys lead with the person id. Each carries the audit
-- columns of the save that added the row and of the last save.

-- Qualifications: one row per person, type and position (a "JOB" and a "TRN" row may share a position).
CREATE TABLE tbl_zefra_persons_quals (
    pq_person_id             TEXT(9)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    pq_qual_type             TEXT(10)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_qual_types (qual_type) ON UPDATE CASCADE,
    pq_qual_code             TEXT(20)  COLLATE NOCASE NOT NULL,
    pq_qual_risk_type        TEXT(20)  COLLATE NOCASE NOT NULL,
    pq_effective_date        DATETIME  NOT NULL,
    pq_expiration_date       DATETIME  NOT NULL,
    pq_certifier             TEXT(50)  COLLATE NOCASE
        REFERENCES tbl_zefra_certifiers (certifier_name) ON UPDATE CASCADE,
    pq_qualification_level   TEXT(50)  COLLATE NOCASE
        REFERENCES tbl_zefra_standards_picklist (standard_name) ON UPDATE CASCADE,
    pq_preferrred_position   TEXT(1)   COLLATE NOCASE,
    pq_comments              TEXT(255) COLLATE NOCASE,
    pq_created_by            TEXT(20)  COLLATE NOCASE,
    pq_created_date          DATETIME,
    pq_modified_by           TEXT(20)  COLLATE NOCASE,
    pq_modified_date         DATETIME,
    PRIMARY KEY (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type),
    FOREIGN KEY (pq_qual_code, pq_qual_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
-- Needs analysis, reports and the export count and select by position and type.
CREATE INDEX idx_pq_position ON tbl_zefra_persons_quals (pq_qual_code, pq_qual_risk_type, pq_qual_type);
-- Expiry reports select by expiration date. Type, certifier and level have no index of their
-- own: their code tables are small and change rarely, and a change scans the rows once.
CREATE INDEX idx_pq_expiration_date ON tbl_zefra_persons_quals (pq_expiration_date);

-- Training: one row per person, course and planned date.
CREATE TABLE tbl_zefra_persons_training (
    ptra_person_id          TEXT(9)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    ptra_course_code        TEXT(20)  COLLATE NOCASE NOT NULL,
    ptra_course_risk_type   TEXT(20)  COLLATE NOCASE NOT NULL,
    ptra_priority           TEXT(1)   COLLATE NOCASE,
    -- Null for a course wanted but not yet planned (the planning dialog dates it).
    ptra_planned_date       DATETIME,
    ptra_completed_date     DATETIME,
    ptra_score              TEXT(10)  COLLATE NOCASE,
    -- Wide enough for a roster name copied from a scheduled course.
    ptra_instructor         TEXT(113) COLLATE NOCASE,
    ptra_course_location    TEXT(50)  COLLATE NOCASE,
    ptra_hours              DOUBLE    CHECK (ptra_hours >= 0),
    ptra_host_agency        TEXT(50)  COLLATE NOCASE,
    ptra_comments           LONGTEXT  COLLATE NOCASE,
    ptra_created_by         TEXT(20)  COLLATE NOCASE,
    ptra_created_date       DATETIME,
    ptra_modified_by        TEXT(20)  COLLATE NOCASE,
    ptra_modified_date      DATETIME,
    PRIMARY KEY (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date),
    FOREIGN KEY (ptra_course_code, ptra_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE
);
-- Rosters and results find the rows of a scheduled course: course, start date and facility.
CREATE INDEX idx_ptra_course ON tbl_zefra_persons_training
    (ptra_course_code, ptra_course_risk_type, ptra_planned_date, ptra_course_location);
-- At most one undated row of a course per person (Nulls never clash in the primary key).
CREATE UNIQUE INDEX idx_ptra_undated ON tbl_zefra_persons_training
    (ptra_person_id, ptra_course_code, ptra_course_risk_type) WHERE ptra_planned_date IS NULL;

-- Experience: one row per person, type, position, incident and date.
CREATE TABLE tbl_zefra_persons_experience (
    pe_person_id             TEXT(9)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    pe_exp_type              TEXT(10)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_exp_types (exp_type) ON UPDATE CASCADE,
    pe_job_code              TEXT(20)  COLLATE NOCASE NOT NULL,
    pe_job_risk_type         TEXT(20)  COLLATE NOCASE NOT NULL,
    -- An incident's experience goes with it.
    pe_incident_no           TEXT(20)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_incidents (incident_no) ON DELETE CASCADE ON UPDATE CASCADE,
    pe_experience_date       DATETIME  NOT NULL,
    pe_operational_periods   SMALLINT  CHECK (pe_operational_periods >= 0),
    pe_evaluation            TEXT(5)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_evaluations (eval_code) ON UPDATE CASCADE,
    pe_quality               TEXT(255) COLLATE NOCASE,
    pe_comments              LONGTEXT  COLLATE NOCASE,
    pe_created_by            TEXT(20)  COLLATE NOCASE,
    pe_created_date          DATETIME,
    pe_modified_by           TEXT(20)  COLLATE NOCASE,
    pe_modified_date         DATETIME,
    PRIMARY KEY (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type, pe_incident_no, pe_experience_date),
    FOREIGN KEY (pe_job_code, pe_job_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_pe_position ON tbl_zefra_persons_experience (pe_job_code, pe_job_risk_type);
-- Post Experience lists the rows of one incident.
CREATE INDEX idx_pe_incident_no ON tbl_zefra_persons_experience (pe_incident_no, pe_experience_date);
CREATE INDEX idx_pe_exp_type ON tbl_zefra_persons_experience (pe_exp_type);
CREATE INDEX idx_pe_evaluation ON tbl_zefra_persons_experience (pe_evaluation);

-- Target positions: one row per person and position.
CREATE TABLE tbl_zefra_persons_targets (
    ptar_person_id             TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    ptar_job_code              TEXT(20) COLLATE NOCASE NOT NULL,
    ptar_job_risk_type         TEXT(20) COLLATE NOCASE NOT NULL,
    ptar_target_created_date   DATETIME NOT NULL,
    ptar_priority              TEXT(1)  COLLATE NOCASE,
    ptar_comments              LONGTEXT COLLATE NOCASE,
    ptar_created_by            TEXT(20) COLLATE NOCASE,
    ptar_created_date          DATETIME,
    ptar_modified_by           TEXT(20) COLLATE NOCASE,
    ptar_modified_date         DATETIME,
    PRIMARY KEY (ptar_person_id, ptar_job_code, ptar_job_risk_type),
    FOREIGN KEY (ptar_job_code, ptar_job_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
-- Workforce needs and student selection find the persons aiming at a position.
CREATE INDEX idx_ptar_position ON tbl_zefra_persons_targets (ptar_job_code, ptar_job_risk_type);

-- Position task books: one row per person and position.
CREATE TABLE tbl_zefra_persons_taskbooks (
    ptas_person_id            TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    ptas_job_code             TEXT(20) COLLATE NOCASE NOT NULL,
    ptas_job_risk_type        TEXT(20) COLLATE NOCASE NOT NULL,
    ptas_initiated_date       DATETIME NOT NULL,
    ptas_expiration_date      DATETIME,
    ptas_issuer               TEXT(50) COLLATE NOCASE
        REFERENCES tbl_zefra_issuers (issuer_name) ON UPDATE CASCADE,
    ptas_completed_date       DATETIME,
    ptas_certifier            TEXT(50) COLLATE NOCASE
        REFERENCES tbl_zefra_certifiers (certifier_name) ON UPDATE CASCADE,
    ptas_certification_date   DATETIME,
    ptas_comments             LONGTEXT COLLATE NOCASE,
    ptas_created_by           TEXT(20) COLLATE NOCASE,
    ptas_created_date         DATETIME,
    ptas_modified_by          TEXT(20) COLLATE NOCASE,
    ptas_modified_date        DATETIME,
    PRIMARY KEY (ptas_person_id, ptas_job_code, ptas_job_risk_type),
    FOREIGN KEY (ptas_job_code, ptas_job_risk_type)
        REFERENCES tbl_zefra_jobs_skills (job_code, job_risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_ptas_position ON tbl_zefra_persons_taskbooks (ptas_job_code, ptas_job_risk_type);
CREATE INDEX idx_ptas_issuer ON tbl_zefra_persons_taskbooks (ptas_issuer);
CREATE INDEX idx_ptas_certifier ON tbl_zefra_persons_taskbooks (ptas_certifier);

-- Organisation units granted to a workgroup user; one row per unit pattern.
CREATE TABLE tbl_zefra_uac_ola_user_org (
    olauo_user_id       TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_default       YESNO    NOT NULL DEFAULT 0 CHECK (olauo_default IN (-1, 0)),
    olauo_state_nwcg    TEXT(6)  COLLATE NOCASE NOT NULL,
    olauo_org_level1    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level2    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level3    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level4    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_comment   LONGTEXT COLLATE NOCASE,
    PRIMARY KEY (olauo_user_id, olauo_state_nwcg,
                 olauo_org_level1, olauo_org_level2, olauo_org_level3, olauo_org_level4)
);
-- The user's default row is looked up on its own.
CREATE INDEX idx_olauo_user_default ON tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default);

-- Table-driven reference editor: menu entries.
CREATE TABLE tbl_zefra_refdata_objects (
    rdo_obj_name       TEXT(64) COLLATE NOCASE NOT NULL PRIMARY KEY,
    rdo_table_name     TEXT(64) COLLATE NOCASE NOT NULL,
    rdo_menu_caption   TEXT(64) COLLATE NOCASE NOT NULL,
    rdo_menu_seq       SMALLINT NOT NULL
);
CREATE INDEX idx_rdo_menu_seq ON tbl_zefra_refdata_objects (rdo_menu_seq);

-- Grid columns of an entry. A drop-down name that names no definition is allowed
-- (the column then has no list), so it carries no foreign key.
CREATE TABLE tbl_zefra_refdata_object_cols (
    rdoc_obj_name                     TEXT(64) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_refdata_objects (rdo_obj_name) ON DELETE CASCADE ON UPDATE CASCADE,
    rdoc_seq                          SMALLINT NOT NULL,
    rdoc_datafield                    TEXT(64) COLLATE NOCASE NOT NULL,
    rdoc_caption                      TEXT(64) COLLATE NOCASE NOT NULL,
    rdoc_width                        DOUBLE   NOT NULL,
    rdoc_locked                       YESNO    NOT NULL DEFAULT 0 CHECK (rdoc_locked IN (-1, 0)),
    rdoc_dropdown_name                TEXT(64) COLLATE NOCASE,
    rdoc_dropdown_bound_column_name   TEXT(64) COLLATE NOCASE,
    rdoc_dropdown_LimitToList         SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (rdoc_obj_name, rdoc_seq)
);

-- Drop-down list definitions of the reference editor.
CREATE TABLE tbl_zefra_refdata_dropdowns (
    rdd_dropdown_name   TEXT(64) COLLATE NOCASE NOT NULL PRIMARY KEY,
    rdd_captions        YESNO    NOT NULL DEFAULT 0 CHECK (rdd_captions IN (-1, 0)),
    rdd_table_name      TEXT(64) COLLATE NOCASE NOT NULL
);

-- Columns of a drop-down list.
CREATE TABLE tbl_zefra_refdata_dropdown_cols (
    rddc_dropdown_name   TEXT(64) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_refdata_dropdowns (rdd_dropdown_name) ON DELETE CASCADE ON UPDATE CASCADE,
    rddc_seq             SMALLINT NOT NULL,
    rddc_datafield       TEXT(64) COLLATE NOCASE NOT NULL,
    rddc_caption         TEXT(64) COLLATE NOCASE NOT NULL,
    rddc_width           DOUBLE   NOT NULL,
    PRIMARY KEY (rddc_dropdown_name, rddc_seq)
);

-- Instructor and coordinator roster. The id may be typed, so it is not tied to the persons,
-- and a roster row stays when its person is deleted (it keeps its own copy of the data).
CREATE TABLE tbl_zefra_persons_instructors (
    pi_person_id            TEXT(9)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    pi_last_name            TEXT(50)  COLLATE NOCASE NOT NULL,
    pi_first_name           TEXT(50)  COLLATE NOCASE NOT NULL,
    pi_middle_initial       TEXT(10)  COLLATE NOCASE,
    pi_name_last_first_mi   TEXT(113) COLLATE NOCASE,
    pi_instructor           YESNO     NOT NULL DEFAULT 0 CHECK (pi_instructor IN (-1, 0)),
    pi_coordinator          YESNO     NOT NULL DEFAULT 0 CHECK (pi_coordinator IN (-1, 0)),
    pi_agency               TEXT(50)  COLLATE NOCASE,
    pi_phone                TEXT(25)  COLLATE NOCASE,
    pi_pager                TEXT(25)  COLLATE NOCASE,
    pi_fax                  TEXT(25)  COLLATE NOCASE,
    pi_electronic_address   TEXT(50)  COLLATE NOCASE,
    pi_created_by           TEXT(20)  COLLATE NOCASE,
    pi_created_date         DATETIME,
    pi_modified_by          TEXT(20)  COLLATE NOCASE,
    pi_modified_date        DATETIME
);
-- The name lists order by name then id; the id in the index spares them a sort.
CREATE INDEX idx_pi_name_last_first_mi ON tbl_zefra_persons_instructors (pi_name_last_first_mi, pi_person_id);

-- Scheduled courses; the schedule key (course, risk type, start date, facility) is unique.
-- Instructor and coordinator ids name roster rows; as in the roster itself, the database
-- leaves them to the screens.
CREATE TABLE tbl_zefra_training_scheduled (
    ts_course_code      TEXT(20)  COLLATE NOCASE NOT NULL,
    ts_risk_type        TEXT(20)  COLLATE NOCASE NOT NULL,
    ts_start_date       DATETIME  NOT NULL,
    ts_end_date         DATETIME  NOT NULL,
    ts_start_time       TEXT(4)   COLLATE NOCASE,
    ts_end_time         TEXT(4)   COLLATE NOCASE,
    ts_facility_name    TEXT(50)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_training_locations (tl_facility_name) ON UPDATE CASCADE,
    ts_sponsor_agency   TEXT(50)  COLLATE NOCASE,
    ts_size             TINYINT,
    ts_hours            DOUBLE,
    ts_tuition          CURRENCY,
    ts_priority         SMALLINT,
    ts_comment          TEXT(255) COLLATE NOCASE,
    ts_instructor_id    TEXT(9)   COLLATE NOCASE,
    ts_coordinator_id   TEXT(9)   COLLATE NOCASE,
    PRIMARY KEY (ts_course_code, ts_risk_type, ts_start_date, ts_facility_name),
    FOREIGN KEY (ts_course_code, ts_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE,
    -- What the schedule screen checks, kept by the database for every other writer too.
    CHECK (ts_end_date >= ts_start_date),
    CHECK (ts_size BETWEEN 0 AND 255),
    CHECK (ts_start_time IS NULL OR length(ts_start_time) = 4),
    CHECK (ts_end_time IS NULL OR length(ts_end_time) = 4)
);
-- Roster pick lists and the instructor screens find the courses of one roster person.
CREATE INDEX idx_ts_instructor_id ON tbl_zefra_training_scheduled (ts_instructor_id);
CREATE INDEX idx_ts_coordinator_id ON tbl_zefra_training_scheduled (ts_coordinator_id);
-- Facility look-ups and changes of a facility's name.
CREATE INDEX idx_ts_facility ON tbl_zefra_training_scheduled (ts_facility_name);

-- A renamed facility keeps its trainees: their training rows hold the name as text (rosters and
-- results find a course's students by it), so the new name goes there as it goes to the scheduled
-- courses. A change of letter case alone is carried too (the key compares without case, so the
-- cascade leaves it).
CREATE TRIGGER trg_tl_facility_renamed AFTER UPDATE OF tl_facility_name ON tbl_zefra_training_locations
FOR EACH ROW WHEN NEW.tl_facility_name IS NOT OLD.tl_facility_name COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_training_scheduled SET ts_facility_name = NEW.tl_facility_name
        WHERE ts_facility_name = OLD.tl_facility_name;
    UPDATE tbl_zefra_persons_training SET ptra_course_location = NEW.tl_facility_name
        WHERE ptra_course_location = OLD.tl_facility_name;
END;

-- Courses a roster person may teach. The same course may stand more than once for one person
-- (renewed with another expiration date).
CREATE TABLE tbl_zefra_persons_instructor_qualifications (
    piq_person_id                   TEXT(9)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons_instructors (pi_person_id) ON UPDATE CASCADE,
    piq_course_qualified_to_teach   TEXT(20)  COLLATE NOCASE NOT NULL,
    piq_course_risk_type            TEXT(20)  COLLATE NOCASE NOT NULL,
    piq_expiration_date             DATETIME  NOT NULL,
    piq_level                       TEXT(20)  COLLATE NOCASE
        REFERENCES tbl_zefra_instructor_qualification_levels (iql_level) ON UPDATE CASCADE,
    piq_comments                    LONGTEXT  COLLATE NOCASE,
    piq_created_by                  TEXT(20)  COLLATE NOCASE,
    piq_created_date                DATETIME,
    piq_modified_by                 TEXT(20)  COLLATE NOCASE,
    piq_modified_date               DATETIME,
    PRIMARY KEY (piq_person_id, piq_course_qualified_to_teach, piq_course_risk_type, piq_expiration_date),
    FOREIGN KEY (piq_course_qualified_to_teach, piq_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE
);
-- The qualified-only pick lists of a scheduled course: the course's current qualifications.
CREATE INDEX idx_piq_course ON tbl_zefra_persons_instructor_qualifications
    (piq_course_qualified_to_teach, piq_course_risk_type, piq_expiration_date);
CREATE INDEX idx_piq_level ON tbl_zefra_persons_instructor_qualifications (piq_level);

-- Courses a roster person has taught.
CREATE TABLE tbl_zefra_persons_instructor_history (
    pih_person_id            TEXT(9)   COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons_instructors (pi_person_id) ON UPDATE CASCADE,
    pih_course_taught        TEXT(20)  COLLATE NOCASE NOT NULL,
    pih_course_risk_type     TEXT(20)  COLLATE NOCASE NOT NULL,
    pih_date_course_taught   DATETIME  NOT NULL,
    pih_hours_taught         DOUBLE    CHECK (pih_hours_taught >= 0),
    pih_level                TEXT(20)  COLLATE NOCASE
        REFERENCES tbl_zefra_instructor_qualification_levels (iql_level) ON UPDATE CASCADE,
    pih_comments             LONGTEXT  COLLATE NOCASE,
    pih_created_by           TEXT(20)  COLLATE NOCASE,
    pih_created_date         DATETIME,
    pih_modified_by          TEXT(20)  COLLATE NOCASE,
    pih_modified_date        DATETIME,
    PRIMARY KEY (pih_person_id, pih_course_taught, pih_course_risk_type, pih_date_course_taught),
    FOREIGN KEY (pih_course_taught, pih_course_risk_type)
        REFERENCES tbl_zefra_courses (course_code, risk_type) ON UPDATE CASCADE
);
CREATE INDEX idx_pih_course ON tbl_zefra_persons_instructor_history (pih_course_taught, pih_course_risk_type);
CREATE INDEX idx_pih_level ON tbl_zefra_persons_instructor_history (pih_level);

-- A roster person whose id is changed keeps the courses scheduled for them as instructor or
-- coordinator (the qualification and history rows follow through their keys).
CREATE TRIGGER trg_pi_person_id_changed AFTER UPDATE OF pi_person_id ON tbl_zefra_persons_instructors
FOR EACH ROW WHEN NEW.pi_person_id <> OLD.pi_person_id
BEGIN
    UPDATE tbl_zefra_training_scheduled SET ts_instructor_id = NEW.pi_person_id WHERE ts_instructor_id = OLD.pi_person_id;
    UPDATE tbl_zefra_training_scheduled SET ts_coordinator_id = NEW.pi_person_id WHERE ts_coordinator_id = OLD.pi_person_id;
END;

-- A roster row that qualifications, teaching history or scheduled courses still name is not
-- deleted: the database refuses and says which, so nothing of theirs is lost or left dangling.
CREATE TRIGGER trg_pi_delete_quals BEFORE DELETE ON tbl_zefra_persons_instructors
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons_instructor_qualifications WHERE piq_person_id = OLD.pi_person_id)
BEGIN
    SELECT RAISE(ABORT, 'This person cannot be deleted while instructor qualifications are recorded for them.');
END;
CREATE TRIGGER trg_pi_delete_history BEFORE DELETE ON tbl_zefra_persons_instructors
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons_instructor_history WHERE pih_person_id = OLD.pi_person_id)
BEGIN
    SELECT RAISE(ABORT, 'This person cannot be deleted while courses they taught are recorded for them.');
END;
CREATE TRIGGER trg_pi_delete_scheduled BEFORE DELETE ON tbl_zefra_persons_instructors
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_training_scheduled
                          WHERE ts_instructor_id = OLD.pi_person_id OR ts_coordinator_id = OLD.pi_person_id)
BEGIN
    SELECT RAISE(ABORT, 'This person cannot be deleted while scheduled courses name them as instructor or coordinator.');
END;

-- Scheduled courses as the reports read them: the instructor's and coordinator's roster names
-- come from the roster at the time of reading, so they never go stale.
CREATE VIEW qry_zefra_training_scheduled AS
SELECT ts.*,
       ins.pi_name_last_first_mi AS ts_instructor,
       crd.pi_name_last_first_mi AS ts_coordinator
FROM tbl_zefra_training_scheduled AS ts
LEFT JOIN tbl_zefra_persons_instructors AS ins ON ins.pi_person_id = ts.ts_instructor_id
LEFT JOIN tbl_zefra_persons_instructors AS crd ON crd.pi_person_id = ts.ts_coordinator_id;

-- Data exchange: the tables an export may carry and the order an import takes them in (lower
-- import_priority first, so code rows come before the rows that name them). The rows are the
-- installation's data; `selected` is kept for older files, the export screen keeps its choice itself.
CREATE TABLE tbl_zefra_tables (
    Table_name        TEXT(64) COLLATE NOCASE NOT NULL PRIMARY KEY,
    selected          TEXT(1)  COLLATE NOCASE NOT NULL DEFAULT 'N' CHECK (selected IN ('Y', 'N')),
    screen_name       TEXT(50) COLLATE NOCASE NOT NULL DEFAULT '',
    import_priority   SMALLINT NOT NULL CHECK (import_priority >= 1),
    table_type        TEXT(5)  COLLATE NOCASE NOT NULL CHECK (table_type IN ('PERS', 'REF', 'TRAIN'))
);

-- Workforce requirements: how many persons one organisation unit needs qualified in a position.
-- The unit columns hold the filter panel's text as it was ("(Wildcard)", "(Placeholder)" included);
-- a position that later leaves the jobs table keeps its rows, so the analysis can show them.
CREATE TABLE tbl_zefra_training_needs (
    tn_state_nwcg    TEXT(6)   COLLATE NOCASE NOT NULL,
    tn_org_level1    TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_org_level2    TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_org_level3    TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_org_level4    TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_job_code      TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_risk_type     TEXT(20)  COLLATE NOCASE NOT NULL,
    tn_total_needs   INTEGER   NOT NULL,
    tn_comment       TEXT(255) COLLATE NOCASE,
    UNIQUE (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4, tn_job_code, tn_risk_type)
);
CREATE INDEX idx_tn_position ON tbl_zefra_training_needs (tn_job_code, tn_risk_type);

-- The unit codes that persons, organisation-level access rows, station links and workforce
-- requirements hold ("*", "(Wildcard)" and "(Placeholder)" included): a code in use is not deleted
-- (refused as a foreign key refuses), and a changed code follows into every row that holds it, a
-- change of letter case too. The rows themselves are written as they come (the screens check their
-- codes, and an import brings persons and unit codes in the order of its file and puts back a code
-- its file lacks), so these are triggers on the unit tables rather than foreign keys on the rows.
CREATE TRIGGER trg_nwcgs_in_use BEFORE DELETE ON tbl_zefra_nwcgs
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_state_nwcg = OLD.state_nwcg)
    OR EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org WHERE olauo_state_nwcg = OLD.state_nwcg)
    OR EXISTS (SELECT 1 FROM tbl_zefra_orgs_stations WHERE os_state_nwcg = OLD.state_nwcg)
    OR EXISTS (SELECT 1 FROM tbl_zefra_training_needs WHERE tn_state_nwcg = OLD.state_nwcg)
BEGIN
    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');
END;
CREATE TRIGGER trg_nwcgs_renamed AFTER UPDATE OF state_nwcg ON tbl_zefra_nwcgs
FOR EACH ROW WHEN NEW.state_nwcg IS NOT OLD.state_nwcg COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_persons SET p_state_nwcg = NEW.state_nwcg WHERE p_state_nwcg = OLD.state_nwcg;
    UPDATE tbl_zefra_uac_ola_user_org SET olauo_state_nwcg = NEW.state_nwcg WHERE olauo_state_nwcg = OLD.state_nwcg;
    UPDATE tbl_zefra_orgs_stations SET os_state_nwcg = NEW.state_nwcg WHERE os_state_nwcg = OLD.state_nwcg;
    UPDATE tbl_zefra_training_needs SET tn_state_nwcg = NEW.state_nwcg WHERE tn_state_nwcg = OLD.state_nwcg;
END;
CREATE TRIGGER trg_orgs_level1_in_use BEFORE DELETE ON tbl_zefra_orgs_level1
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_org_level1 = OLD.org_level1_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org WHERE olauo_org_level1 = OLD.org_level1_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_orgs_stations WHERE os_org_level1_abbrev = OLD.org_level1_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_training_needs WHERE tn_org_level1 = OLD.org_level1_abbrev)
BEGIN
    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');
END;
CREATE TRIGGER trg_orgs_level1_renamed AFTER UPDATE OF org_level1_abbrev ON tbl_zefra_orgs_level1
FOR EACH ROW WHEN NEW.org_level1_abbrev IS NOT OLD.org_level1_abbrev COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_persons SET p_org_level1 = NEW.org_level1_abbrev WHERE p_org_level1 = OLD.org_level1_abbrev;
    UPDATE tbl_zefra_uac_ola_user_org SET olauo_org_level1 = NEW.org_level1_abbrev WHERE olauo_org_level1 = OLD.org_level1_abbrev;
    UPDATE tbl_zefra_orgs_stations SET os_org_level1_abbrev = NEW.org_level1_abbrev WHERE os_org_level1_abbrev = OLD.org_level1_abbrev;
    UPDATE tbl_zefra_training_needs SET tn_org_level1 = NEW.org_level1_abbrev WHERE tn_org_level1 = OLD.org_level1_abbrev;
END;
CREATE TRIGGER trg_orgs_level2_in_use BEFORE DELETE ON tbl_zefra_orgs_level2
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_org_level2 = OLD.org_level2_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org WHERE olauo_org_level2 = OLD.org_level2_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_orgs_stations WHERE os_org_level2_abbrev = OLD.org_level2_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_training_needs WHERE tn_org_level2 = OLD.org_level2_abbrev)
BEGIN
    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');
END;
CREATE TRIGGER trg_orgs_level2_renamed AFTER UPDATE OF org_level2_abbrev ON tbl_zefra_orgs_level2
FOR EACH ROW WHEN NEW.org_level2_abbrev IS NOT OLD.org_level2_abbrev COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_persons SET p_org_level2 = NEW.org_level2_abbrev WHERE p_org_level2 = OLD.org_level2_abbrev;
    UPDATE tbl_zefra_uac_ola_user_org SET olauo_org_level2 = NEW.org_level2_abbrev WHERE olauo_org_level2 = OLD.org_level2_abbrev;
    UPDATE tbl_zefra_orgs_stations SET os_org_level2_abbrev = NEW.org_level2_abbrev WHERE os_org_level2_abbrev = OLD.org_level2_abbrev;
    UPDATE tbl_zefra_training_needs SET tn_org_level2 = NEW.org_level2_abbrev WHERE tn_org_level2 = OLD.org_level2_abbrev;
END;
CREATE TRIGGER trg_orgs_level3_in_use BEFORE DELETE ON tbl_zefra_orgs_level3
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_org_level3 = OLD.org_level3_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org WHERE olauo_org_level3 = OLD.org_level3_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_orgs_stations WHERE os_org_level3_abbrev = OLD.org_level3_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_training_needs WHERE tn_org_level3 = OLD.org_level3_abbrev)
BEGIN
    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');
END;
CREATE TRIGGER trg_orgs_level3_renamed AFTER UPDATE OF org_level3_abbrev ON tbl_zefra_orgs_level3
FOR EACH ROW WHEN NEW.org_level3_abbrev IS NOT OLD.org_level3_abbrev COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_persons SET p_org_level3 = NEW.org_level3_abbrev WHERE p_org_level3 = OLD.org_level3_abbrev;
    UPDATE tbl_zefra_uac_ola_user_org SET olauo_org_level3 = NEW.org_level3_abbrev WHERE olauo_org_level3 = OLD.org_level3_abbrev;
    UPDATE tbl_zefra_orgs_stations SET os_org_level3_abbrev = NEW.org_level3_abbrev WHERE os_org_level3_abbrev = OLD.org_level3_abbrev;
    UPDATE tbl_zefra_training_needs SET tn_org_level3 = NEW.org_level3_abbrev WHERE tn_org_level3 = OLD.org_level3_abbrev;
END;
CREATE TRIGGER trg_orgs_level4_in_use BEFORE DELETE ON tbl_zefra_orgs_level4
FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_org_level4 = OLD.org_level4_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org WHERE olauo_org_level4 = OLD.org_level4_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_orgs_stations WHERE os_org_level4_abbrev = OLD.org_level4_abbrev)
    OR EXISTS (SELECT 1 FROM tbl_zefra_training_needs WHERE tn_org_level4 = OLD.org_level4_abbrev)
BEGIN
    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');
END;
CREATE TRIGGER trg_orgs_level4_renamed AFTER UPDATE OF org_level4_abbrev ON tbl_zefra_orgs_level4
FOR EACH ROW WHEN NEW.org_level4_abbrev IS NOT OLD.org_level4_abbrev COLLATE BINARY
BEGIN
    UPDATE tbl_zefra_persons SET p_org_level4 = NEW.org_level4_abbrev WHERE p_org_level4 = OLD.org_level4_abbrev;
    UPDATE tbl_zefra_uac_ola_user_org SET olauo_org_level4 = NEW.org_level4_abbrev WHERE olauo_org_level4 = OLD.org_level4_abbrev;
    UPDATE tbl_zefra_orgs_stations SET os_org_level4_abbrev = NEW.org_level4_abbrev WHERE os_org_level4_abbrev = OLD.org_level4_abbrev;
    UPDATE tbl_zefra_training_needs SET tn_org_level4 = NEW.org_level4_abbrev WHERE tn_org_level4 = OLD.org_level4_abbrev;
END;

-- Report requests: the reports the wizard lists (each also a permission object), and the steps an
-- installation may define for a report in place of its built-in ones.
CREATE TABLE tbl_zefra_uac_ago_objects (
    agoo_obj_name           TEXT(64)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    agoo_obj_type           TEXT(20)  COLLATE NOCASE NOT NULL,
    agoo_obj_name_display   TEXT(100) COLLATE NOCASE,
    agoo_comment            TEXT(255) COLLATE NOCASE
);
CREATE TABLE tbl_zefra_rptreq_rpt_steps (
    rrrs_rpt_name        TEXT(64) COLLATE NOCASE NOT NULL,
    rrrs_step_seq        INTEGER NOT NULL,
    rrrs_step_id         SMALLINT,
    rrrs_step_required   YESNO NOT NULL DEFAULT 0 CHECK (rrrs_step_required IN (-1, 0)),
    PRIMARY KEY (rrrs_rpt_name, rrrs_step_seq)
);
