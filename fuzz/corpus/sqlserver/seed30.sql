Select 'xÅ'' /* c */ -- d
,[a]]b],N'y' From UserInfo