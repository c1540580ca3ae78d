// The day's pet-shop and clinic work, on register 2's workstation before its afternoon
// withdrawal: a grooming booking on the schedule turned into a service ticket, the ticket paid in
// cash at the counter (the ticket takes a deposit only on a hospitalisation item, so none here); a consultation with an exam and a
// medicine application; a hospitalisation admitted two days ago with its deposit in cash and
// discharged today, the deposit settling part of the daily rate. Then what the test expects of them,
// worked out from these figures alone. Included inside the workstation code's anonymous namespace.

// Register and workstation of the services; their people, pet, products and bed.
constexpr int DiaLoja_CaixaServicos = 2;
enum : int {
    DiaLoja_Tutor = 60,
    DiaLoja_Tosador = 61,
    DiaLoja_Veterinaria = 62,
    DiaLoja_PetRex = 60,
    DiaLoja_Leito = 1
};
enum : qint64 {
    DiaLoja_ProdBanho = DiaLoja_Produtos + 1,
    DiaLoja_ProdConsulta,
    DiaLoja_ProdExame,
    DiaLoja_ProdRemedio,
    DiaLoja_ProdDiaria
};
constexpr int DiaLoja_ProdutosServicos = 5;
const Currency DiaLoja_PrecoBanho = Currency(85);
const Currency DiaLoja_PrecoConsulta = Currency(150);
const Currency DiaLoja_PrecoExame = Currency(45);
const Currency DiaLoja_PrecoRemedio = Currency::fromRaw(325000); // 32,50 a dose
const Currency DiaLoja_PrecoDiaria = Currency(180);
const Currency DiaLoja_CalcaoInternacao = Currency(300);
constexpr int DiaLoja_DiasInternado = 2;
// The ticket's payment: the next ten reais above its total.
const Currency DiaLoja_PagoRap = Currency(90);

// What the services put in the register's drawer: the stay's deposit and the ticket paid.
Currency DiaLoja_ServicosNaGaveta(int caixa)
{
    return caixa == DiaLoja_CaixaServicos ? DiaLoja_PrecoBanho + DiaLoja_CalcaoInternacao
                                          : Currency();
}
// The counter sales the services add to the day (the ticket, one unit of its service, which goes
// out of stock as the catalogue's products do), and their amount on the register.
constexpr int DiaLoja_VendasServicos = 1;
Currency DiaLoja_ServicosVendidos(int caixa)
{
    return caixa == DiaLoja_CaixaServicos ? DiaLoja_PrecoBanho : Currency();
}

// The people, the pet, the services, the exam, the medicine (with the catalogue's stock) and the
// bed, on the fixture's connection.
QStringList DiaLoja_CadastrosServicos()
{
    return {
        QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, tpVendedor) VALUES (%1, 'ANA TUTORA', "
                       "'S', 'N'), (%2, 'JOSE TOSADOR', 'N', 'S'), (%3, 'DRA. LUIZA VET', 'N', 'S')")
            .arg(DiaLoja_Tutor)
            .arg(DiaLoja_Tosador)
            .arg(DiaLoja_Veterinaria),
        QStringLiteral("INSERT INTO pets (idPet, nome) VALUES (%1, 'REX')").arg(DiaLoja_PetRex),
        QStringLiteral("INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (%1, %2)")
            .arg(DiaLoja_PetRex)
            .arg(DiaLoja_Tutor),
        QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, ncm, cstICMS, cstPIS, cstCOFINS, "
                       "cstIPI, codCfop, pICMS, tipoProd, valVenda) VALUES (%1, 1, 'BANHO E TOSA', 'UN', '23091000', "
                       "'102', '49', '49', '99', '5102', 0, 2, %6), (%2, 1, 'CONSULTA', 'UN', '23091000', '102', "
                       "'49', '49', '99', '5102', 0, 3, %7), (%3, 1, 'HEMOGRAMA', 'UN', '23091000', '102', '49', "
                       "'49', '99', '5102', 0, 5, %8), (%4, 1, 'ANTIBIOTICO INJETAVEL', 'UN', '23091000', '102', "
                       "'49', '49', '99', '5102', 0, 6, %9), (%5, 1, 'DIARIA INTERNACAO', 'UN', '23091000', '102', "
                       "'49', '49', '99', '5102', 0, 4, %10)")
            .arg(DiaLoja_ProdBanho)
            .arg(DiaLoja_ProdConsulta)
            .arg(DiaLoja_ProdExame)
            .arg(DiaLoja_ProdRemedio)
            .arg(DiaLoja_ProdDiaria)
            .arg(DiaLoja_PrecoBanho.toSql(), DiaLoja_PrecoConsulta.toSql(), DiaLoja_PrecoExame.toSql(),
                 DiaLoja_PrecoRemedio.toSql(), DiaLoja_PrecoDiaria.toSql()),
        QStringLiteral("UPDATE produtos_estoque SET estoque = %1 WHERE idProduto > %2")
            .arg(DiaLoja_EstoqueInicial)
            .arg(DiaLoja_Produtos),
        QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (%1, 'BAIA 1')").arg(DiaLoja_Leito),
    };
}

// A failed step says so in the child's output, which the parent shows with the failure.
void DiaLoja_Falhou(DiaLoja_Estacao &e, const char *passo, const TReturnBoolean &r)
{
    ADD_FAILURE() << passo << ": " << r.Mensage.toStdString();
    e.Dizer(QStringLiteral("servico=%1|%2").arg(QLatin1String(passo), r.Mensage));
}

// The grooming: booked on the schedule for the groomer as the booking dialog books it (its lines
// from the fields), turned into a ticket as the schedule's "RAP" turns it, then paid in cash at the
// counter as a stored sale is paid.
void DiaLoja_Rap(DiaLoja_Estacao &e)
{
    TConexao &c = *e.dm->ZConnection;
    TAgendaServDto agenda;
    agenda.DataHora.SetValue(DiaLoja_Hora(10, 0));
    agenda.IdProduto.SetValue(DiaLoja_ProdBanho);
    agenda.Produto.SetValue(QStringLiteral("BANHO E TOSA"));
    agenda.IdVendedor.SetValue(DiaLoja_Tosador);
    agenda.Vendedor.SetValue(QStringLiteral("JOSE TOSADOR"));
    agenda.IdCliente.SetValue(DiaLoja_Tutor);
    agenda.Cliente.SetValue(QStringLiteral("ANA TUTORA"));
    agenda.IdPet.SetValue(DiaLoja_PetRex);
    agenda.Pet.SetValue(QStringLiteral("REX"));
    {
        TUnidadeTrabalho u(c);
        const TReturnBoolean r = VerificadorAgenda::Agendar(c, agenda, false);
        if (r.HasError || !r.Value) {
            return DiaLoja_Falhou(e, "agendamento", r);
        }
        u.Confirmar();
    }
    {
        TUnidadeTrabalho u(c);
        const TReturnBoolean r =
            RegrasAgendaServ::CriarVendaAgendamento(&c, agenda, IdPessoaOperador, NomePessoaOperador);
        if (r.HasError) {
            return DiaLoja_Falhou(e, "rap", r);
        }
        u.Confirmar();
    }
    DiaLoja_Venda v;
    v.numero = 9000;
    v.caixa = e.caixa;
    v.tipo = DiaLoja_Tipo::Estacionado; // a stored sale closed in cash, without a fiscal document
    v.total = DiaLoja_PrecoBanho;
    v.pago = DiaLoja_PagoRap;
    e.Dizer(QStringLiteral("rap=%1|%2").arg(agenda.IdVenda.Value()).arg(int(e.Vender(v, agenda.IdVenda.Value()))));
}

// The consultation, concluded, with a rapid exam and one dose of the medicine applied, saved as
// the record screen saves it.
void DiaLoja_Consulta(DiaLoja_Estacao &e)
{
    DtoVendas::TVendasDto venda;
    DtoConsultas::TConsultasDto consulta;
    DtoSinaisVitais::TSinaisVitaisDto sinais;
    DtoAmostras::TAmostrasDto amostra;
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> exames;
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> receitas;
    TObjLst<DtoAplicacoes::TAplicacoesDto> aplicacoes;
    TObjLst<DtoItensVendas::TItemVendaDto> outros;
    TGravacaoConsulta g(e.dm->ZConnection);
    g.Venda = &venda;
    g.Consulta = &consulta;
    g.SinaisVitais = &sinais;
    g.Amostra = &amostra;
    g.Exames = &exames;
    g.Receituario = &receitas;
    g.Aplicacoes = &aplicacoes;
    g.Outros = &outros;
    TCamposConsulta &k = g.Campos;
    k.IdCliente = DiaLoja_Tutor;
    k.Cliente = QStringLiteral("ANA TUTORA");
    k.IdVeterinario = DiaLoja_Veterinaria;
    k.Veterinario = QStringLiteral("DRA. LUIZA VET");
    k.IdPet = DiaLoja_PetRex;
    k.Pet = QStringLiteral("REX");
    k.IdProduto = DiaLoja_ProdConsulta;
    k.Produto = QStringLiteral("CONSULTA");
    k.Data = QDate::currentDate();
    k.Hora = QTime(11, 0);
    k.Status = qint32(DtoConsultas::TStatus::Concluida);
    k.Queixa = QStringLiteral("COCEIRA");
    k.Peso = Currency(12);
    consulta.VTotal.SetValue(DiaLoja_PrecoConsulta);
    auto *exame = new DtoAmostrasExames::TAmostrasExamesDto;
    exame->IdProduto.SetValue(DiaLoja_ProdExame);
    exame->Nome.SetValue(QStringLiteral("HEMOGRAMA"));
    exame->IdPet.SetValue(DiaLoja_PetRex);
    exame->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
    exame->Rapido.SetValue(true);
    exame->VTotal.SetValue(DiaLoja_PrecoExame);
    exames.Add(exame);
    auto *dose = new DtoAplicacoes::TAplicacoesDto;
    dose->IdReceituarioPet.SetValue(0);
    dose->IdProduto.SetValue(DiaLoja_ProdRemedio);
    dose->Nome.SetValue(QStringLiteral("ANTIBIOTICO INJETAVEL"));
    dose->idResponsavel.SetValue(DiaLoja_Veterinaria);
    dose->IdPet.SetValue(DiaLoja_PetRex);
    dose->Status.SetValue(DtoAplicacoes::TStatus::Concluida);
    dose->Dosagem.SetValue(1);
    dose->VTotal.SetValue(DiaLoja_PrecoRemedio);
    aplicacoes.Add(dose);
    const TReturnBoolean r = g.Salvar();
    if (r.HasError) {
        return DiaLoja_Falhou(e, "consulta", r);
    }
    e.Dizer(QStringLiteral("consulta=%1").arg(venda.IdVenda.Value()));
}

// The stay: admitted two days and an hour ago with its deposit in cash, discharged now, each as
// the hospitalisation record's save.
void DiaLoja_Internacao(DiaLoja_Estacao &e)
{
    DtoVendas::TVendasDto venda;
    DtoInternacao::TInternacaoDto i;
    DtoAmostras::TAmostrasDto amostra;
    TObjLst<DtoAmostrasExames::TAmostrasExamesDto> exames;
    TObjLst<DtoReceituarioPet::TReceituarioPetDto> receitas;
    TObjLst<DtoAplicacoes::TAplicacoesDto> aplicacoes;
    TObjLst<DtoItensVendas::TItemVendaDto> outros;
    TGravacaoInternacao g(e.dm->ZConnection, e.dm.get());
    g.Venda = &venda;
    g.Internacao = &i;
    g.Amostra = &amostra;
    g.Exames = &exames;
    g.Receituario = &receitas;
    g.Aplicacoes = &aplicacoes;
    g.Outros = &outros;
    i.Status.SetValue(DtoInternacao::TStatus::Pendente);
    i.Estado.SetValue(DtoInternacao::TEstado::Normal);
    i.IdCliente.SetValue(DiaLoja_Tutor);
    i.Cliente.SetValue(QStringLiteral("ANA TUTORA"));
    i.IdPet.SetValue(DiaLoja_PetRex);
    i.Pet.SetValue(QStringLiteral("REX"));
    i.IdProduto.SetValue(DiaLoja_ProdDiaria);
    i.Nome.SetValue(QStringLiteral("DIARIA INTERNACAO"));
    i.IdLeito.SetValue(DiaLoja_Leito);
    i.Leito.SetValue(QStringLiteral("BAIA 1"));
    i.ValUn.SetValue(DiaLoja_PrecoDiaria);
    i.VCalcao.SetValue(DiaLoja_CalcaoInternacao);
    i.CodTipoPg.SetValue(QStringLiteral("01"));
    const QDateTime agora = QDateTime::currentDateTime();
    i.DataHora.SetValue(agora.addSecs(-qint64(DiaLoja_DiasInternado) * 86400 - 3600));
    g.Recalcular(agora);
    TReturnBoolean r = g.Salvar();
    if (r.HasError) {
        return DiaLoja_Falhou(e, "internacao", r);
    }
    i.Status.SetValue(DtoInternacao::TStatus::Concluida);
    i.DhFim.SetValue(agora);
    g.Recalcular(agora);
    r = g.Salvar();
    if (r.HasError) {
        return DiaLoja_Falhou(e, "alta", r);
    }
    e.Dizer(QStringLiteral("internacao=%1").arg(venda.IdVenda.Value()));
}

void DiaLoja_Servicos(DiaLoja_Estacao &e)
{
    DiaLoja_Rap(e);
    DiaLoja_Consulta(e);
    DiaLoja_Internacao(e);
    e.Mensagens();
}

// The services' rows of the reconciliation, from the database against the figures above.
void DiaLoja_ConferirServicos(const std::function<void(const QString &, const QString &, const QString &)> &conferir,
                              const std::function<QString(const QString &)> &valor)
{
    const auto t = [](Currency c) { return DiaLoja_Texto(c); };
    const QString rap = valor(QStringLiteral("SELECT MIN(v.idVenda) FROM vendas v JOIN itens_vendas i ON i.idVenda = "
                                             "v.idVenda WHERE i.idProduto = %1")
                                  .arg(DiaLoja_ProdBanho));
    conferir(QStringLiteral("grooming: ticket (kind status)|its item|bookings on the item"),
             QStringLiteral("PET F|") + t(DiaLoja_PrecoBanho) + QStringLiteral("|1"),
             valor(QStringLiteral("SELECT CONCAT(v.tipo, ' ', v.status, '|', (SELECT ROUND(SUM(vTotal), 2) FROM "
                                  "itens_vendas WHERE idVenda = %1), '|', (SELECT COUNT(*) FROM agenda_serv a JOIN "
                                  "itens_vendas i ON i.idVendaItem = a.idVendaItem WHERE i.idVenda = %1)) FROM vendas "
                                  "v WHERE v.idVenda = %1")
                       .arg(rap)));
    conferir(
        QStringLiteral("grooming: paid at the counter (movement|cash received)"),
        QStringLiteral("%1|%1").arg(t(DiaLoja_PrecoBanho)),
        valor(QStringLiteral("SELECT CONCAT(ROUND(SUM(m.totalLiquido), 2), '|', (SELECT ROUND(SUM(c.valor), 2) FROM "
                             "contas c JOIN movimentacao m2 ON c.tpOrigem = 'MOV' AND c.idOrigem = "
                             "m2.idMovimentacao WHERE m2.idVenda = %1 AND c.codTipoPg = '01')) FROM movimentacao m "
                             "WHERE m.idVenda = %1 AND m.stMov <> 'C'")
                  .arg(rap)));
    const Currency consulta = DiaLoja_PrecoConsulta + DiaLoja_PrecoExame + DiaLoja_PrecoRemedio;
    conferir(QStringLiteral("consultation: sale|consultation|exam|application"),
             QStringLiteral("%1|%2|%3|%4")
                 .arg(t(consulta), t(DiaLoja_PrecoConsulta), t(DiaLoja_PrecoExame), t(DiaLoja_PrecoRemedio)),
             valor(QStringLiteral("SELECT CONCAT_WS('|', ROUND(v.vTotal, 2), (SELECT ROUND(SUM(vTotal), 2) FROM "
                                  "itens_vendas WHERE idVenda = v.idVenda AND idProduto = %2), (SELECT "
                                  "ROUND(SUM(vTotal), 2) FROM itens_vendas WHERE idVenda = v.idVenda AND idProduto = "
                                  "%3), (SELECT ROUND(SUM(vTotal), 2) FROM itens_vendas WHERE idVenda = v.idVenda AND "
                                  "idProduto = %4)) FROM vendas v WHERE v.idVenda = (SELECT MIN(idVenda) FROM "
                                  "itens_vendas WHERE idProduto = %1)")
                       .arg(DiaLoja_ProdConsulta)
                       .arg(DiaLoja_ProdConsulta)
                       .arg(DiaLoja_ProdExame)
                       .arg(DiaLoja_ProdRemedio)));
    conferir(QStringLiteral("medicine: stock (doses applied move none)"), QString::number(DiaLoja_EstoqueInicial),
             valor(QStringLiteral("SELECT ROUND(estoque) FROM produtos_estoque WHERE idProduto = %1")
                       .arg(DiaLoja_ProdRemedio)));
    const Currency diarias = DiaLoja_PrecoDiaria * DiaLoja_DiasInternado;
    conferir(QStringLiteral("hospitalisation: days|daily rates|deposit as discount|total|sale"),
             QStringLiteral("%1|%2|%3|%4|%4")
                 .arg(DiaLoja_DiasInternado)
                 .arg(t(diarias), t(DiaLoja_CalcaoInternacao), t(diarias - DiaLoja_CalcaoInternacao)),
             valor(QStringLiteral("SELECT CONCAT_WS('|', ROUND(i.qtde), ROUND(i.vSubTotal, 2), ROUND(i.vDesconto, 2), "
                                  "ROUND(i.vTotal, 2), ROUND(v.vTotal, 2)) FROM itens_vendas i JOIN vendas v ON "
                                  "v.idVenda = i.idVenda WHERE i.idProduto = %1")
                       .arg(DiaLoja_ProdDiaria)));
    conferir(QStringLiteral("hospitalisation: deposit paid (receivable|cash book on register 2)"),
             QStringLiteral("P %1|%1").arg(t(DiaLoja_CalcaoInternacao)),
             valor(QStringLiteral("SELECT CONCAT(c.status, ' ', ROUND(c.valor, 2), '|', (SELECT ROUND(SUM(l.valor), 2) "
                                  "FROM livro_caixa l WHERE l.docGerador = c.idConta AND l.idCaixa = %2 AND l.tipo = "
                                  "'C')) FROM contas c JOIN itens_vendas i ON i.idConta = c.idConta WHERE i.idProduto "
                                  "= %1")
                       .arg(DiaLoja_ProdDiaria)
                       .arg(DiaLoja_CaixaServicos)));
}
