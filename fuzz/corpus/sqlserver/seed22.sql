Update UserInfo Set T0='' Where KO Like '01%'
Delete From UserInfo Where HO='00010009'