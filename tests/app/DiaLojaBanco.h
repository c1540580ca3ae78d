// The shop's day, its bank and its cash book: on the back office (a workstation of the parent's
// own, its data module on its own connection, the first operator logged in) the shop's Bradesco
// account and the payers' documents are registered, the on-account sale's receivable gets its
// booklet and two open receivables of earlier days their single boletos (with their remittance
// files), the bank's CNAB 400 return written by this test from its own figures (one paid on time,
// one paid five days late with interest, one entry refused, a charge per paid title) is written
// off as the return screen does, then pressed again and loaded again; the cash book's balances of
// the day are read through its engine. Included by DiaLoja_test.cpp inside its helpers' anonymous
// namespace: it uses DiaLoja_ names from there.
#pragma once

constexpr int DiaLoja_Banco = 4; // the shop's bank account (caixas of type "B")
const QString DiaLoja_CnpjLoja = QStringLiteral("14200166000166");
const Currency DiaLoja_Tarifa = Currency::fromSql(QStringLiteral("2.50"));   // the bank's charge per paid title
const Currency DiaLoja_JurosDia = Currency::fromSql(QStringLiteral("0.10")); // contas/juros: % a day late

// The open receivables of earlier days, each with its boleto: one paid late, one the bank refuses.
struct DiaLoja_Aberta
{
    int pessoa;
    const char *nome, *cpf, *valor;
    int vencimento; // days from today
    bool paga;
};
const DiaLoja_Aberta DiaLoja_Abertas[] = {{70, "ANA LIMA", "123.456.789-09", "200.00", -5, true},
                                          {71, "BRUNO COSTA", "987.654.321-00", "120.00", 10, false}};

// The bank's return of the day in the back office's folder, named as the bank names it.
QString DiaLoja_ArquivoRetorno(const QString &pasta)
{
    return QDir(pasta).filePath(QDate::currentDate().toString(QStringLiteral("'CB'ddMM'01.RET'")));
}

// What "Baixar" of the return screen passes: the boleto payment, the bank account as the
// register (its session open), the charges' cash account, each title on its credit date.
TPedidoBaixaRetorno DiaLoja_PedidoRetorno(int operador)
{
    TPedidoBaixaRetorno p;
    p.CodTipoPg = QStringLiteral("15");
    p.IdCaixa = DiaLoja_Banco;
    p.CodContasCaixaTaxa = QStringLiteral("TXB");
    p.DataFixa = QDate::currentDate();
    p.IdOperador = operador;
    return p;
}

// "Baixar" in its own unit of work: how many were settled; -1 (the message in `erro`) refused or failed.
int DiaLoja_BaixarRetorno(TConexao &c, TBaixaRetorno &r, int operador, QString &erro)
{
    const TPedidoBaixaRetorno p = DiaLoja_PedidoRetorno(operador);
    if (!TControleCaixa::GetInstance(&c)->VerificarCaixa(p.IdCaixa, -1, true)) {
        erro = QStringLiteral("register refused");
        return -1;
    }
    TUnidadeTrabalho u(c);
    try {
        const int n = r.Baixar(p);
        u.Confirmar();
        return n;
    } catch (const Exception &e) {
        u.Desfazer();
        r.Listar();
        erro = e.message();
        return -1;
    }
}

// A CNAB 400 line: blanks, with fields put at the layout's positions (1-based).
class DiaLoja_Cnab
{
public:
    DiaLoja_Cnab &A(int ini, int fim, const QString &t)
    {
        const QByteArray b = t.toLatin1().left(fim - ini + 1).leftJustified(fim - ini + 1, ' ');
        linha.replace(ini - 1, b.size(), b);
        return *this;
    }
    DiaLoja_Cnab &N(int ini, int fim, qint64 n)
    {
        return A(ini, fim, QString::number(n).rightJustified(fim - ini + 1, QLatin1Char('0')));
    }
    DiaLoja_Cnab &V(int ini, int fim, Currency v) { return N(ini, fim, v.raw() / 100); }
    DiaLoja_Cnab &D(int ini, int fim, const QDate &d)
    {
        return A(ini, fim, d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"));
    }
    QByteArray linha = QByteArray(400, ' ');
};

// One boleto as the test expects the bank to answer it.
struct DiaLoja_Titulo
{
    qint64 idConta = 0;
    Currency valor, juros;
    bool paga = true;
    // From the remittance file: the number, its digit, the due date and the interest a day late.
    QString nossoNumero, digito;
    QDate vencimento;
    Currency jurosDia;
};

class DiaLoja_Retaguarda
{
public:
    explicit DiaLoja_Retaguarda(const QString &pasta) : pasta(pasta)
    {
        tela = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, DiaLoja_Schema());
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        usuario = std::make_unique<TUserControl>(*dm->ZConnection);
        const DiaLoja_Operador &o = DiaLoja_Operadores[0];
        if (usuario->Login(QString::fromUtf8(o.login), QString::fromUtf8(o.senha)) == TResultadoLogin::Ok) {
            operador = usuario->IdOperador();
            IdOperadorLogado = QString::number(operador);
        }
    }
    ~DiaLoja_Retaguarda()
    {
        if (dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        TControleCaixa::DeleteInstance();
        usuario.reset();
        dm.reset();
        IdOperadorLogado.clear();
    }
    TConexao &C() { return *dm->ZConnection; }

    QVariant Valor(const QString &sql, const QVariantList &valores = {})
    {
        QSqlQuery q(C().Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(sql);
        for (const QVariant &v : valores) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            throw Exception(sql + QStringLiteral(": ") + q.lastError().text());
        }
        return q.next() ? q.value(0) : QVariant();
    }

    // The bank account, the payment type and cash accounts of the boletos, the payers' documents
    // and the receivables of earlier days, written straight to their tables (the record screens
    // are not this day's part), with the interest a day late the boletos carry.
    void Cadastrar(qint64 idContaPrazo)
    {
        TUnidadeTrabalho u(C());
        Valor(
            QStringLiteral("INSERT IGNORE INTO cidades (codCidade, uf, cidade) VALUES ('3550308', 'SP', 'São Paulo')"));
        Valor(
            QStringLiteral("REPLACE INTO caixas (idCaixa, tipo, descricao, codBanco, layout, agencia, conta, "
                           "codigoCedente, convenio, carteira, modalidade, aceite, obsDoBoleto, razaoSocial, cnpj, uf, "
                           "cidade, bairro, logradouro, numero) VALUES (?, 'B', 'BRADESCO', '237', 0, '1234-5', "
                           "'0012345-6', '4567890', '', '09', '', 'N', 'Não receber após 30 dias', 'PET SHOP DO DIA "
                           "LTDA', '14.200.166/0001-66', 'SP', 'São Paulo', 'Centro', 'Rua do Comércio', '100')"),
            {DiaLoja_Banco});
        Valor(QStringLiteral("REPLACE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('15', 'BOLETO BANCARIO', 15)"));
        Valor(QStringLiteral("REPLACE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                             "('REC', 'RECEBIMENTOS', 'L', 'C'), ('TXB', 'TARIFAS BANCARIAS', 'L', 'D')"));
        const auto documento = [this](int pessoa, const QString &cpf) {
            Valor(QStringLiteral("UPDATE pessoas SET cpfCnpj = ?, codCidade = '3550308', bairro = 'Centro', "
                                 "logradouro = 'Rua das Flores', numero = '10', cep = '01001-000' WHERE idPessoa = ?"),
                  {cpf, pessoa});
        };
        documento(DiaLoja_Cliente, QStringLiteral("111.444.777-35"));
        for (const DiaLoja_Aberta &a : DiaLoja_Abertas) {
            Valor(QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial) VALUES (?, ?)"),
                  {a.pessoa, QString::fromUtf8(a.nome)});
            documento(a.pessoa, QString::fromUtf8(a.cpf));
            QSqlQuery q(C().Db());
            q.prepare(
                QStringLiteral("INSERT INTO contas (tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                               "historico, codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, idCaixa) "
                               "VALUES ('-', 'C', 'A', ?, 1, 1, 'MENSALIDADE BANHO E TOSA', 'REC', ?, ?, ?, '15', 1)"));
            for (const QVariant &v :
                 QVariantList{a.pessoa, QDateTime(QDate::currentDate().addDays(-40), QTime(10, 0)),
                              QDate::currentDate().addDays(a.vencimento), QString::fromLatin1(a.valor)}) {
                q.addBindValue(v);
            }
            if (!q.exec()) {
                throw Exception(q.lastError().text());
            }
            DiaLoja_Titulo t;
            t.idConta = q.lastInsertId().toLongLong();
            t.valor = Currency::fromSql(QString::fromLatin1(a.valor));
            t.paga = a.paga;
            // The bank charges the day's interest for every day late.
            t.juros = a.vencimento < 0 ? t.valor * DiaLoja_JurosDia / Currency(100) * -a.vencimento : Currency();
            titulos << t;
        }
        DiaLoja_Titulo prazo;
        prazo.idConta = idContaPrazo;
        prazo.valor = Currency::fromSql(
            Valor(QStringLiteral("SELECT valor FROM contas WHERE idConta = ?"), {idContaPrazo}).toString());
        titulos.prepend(prazo);
        SetCfgDecimal(C(), Cfg::contas_juros, DiaLoja_JurosDia);
        SetCfgDecimal(C(), Cfg::contas_multa, Currency());
        u.Confirmar();
    }

    // The boletos as the booklet and single-boleto dialogs issue them, with their remittance
    // files; the remittance's nosso número and digit of each title.
    void Emitir(qint64 idVendaPrazo)
    {
        for (int n = 0; n < 2; ++n) {
            TEmissaoBoleto e(C());
            e.BancoItem = QStringLiteral("[%1] BRADESCO").arg(DiaLoja_Banco);
            e.GerarRemessa = true;
            e.CaminhoBanco = pasta;
            if (n == 0) {
                e.Caption = QStringLiteral("Carnê de Boleto");
                e.Layout = lCarne;
                e.Selecao = TEmissaoBoleto::sCarne;
                e.TipoOrigem = QStringLiteral("MOV");
                e.IdOrigem = QString::number(idVendaPrazo);
            } else {
                e.Caption = QStringLiteral("Único de Boleto");
                e.Selecao = TEmissaoBoleto::sUnico;
                e.IDs = QStringLiteral("%1,%2").arg(titulos[1].idConta).arg(titulos[2].idConta);
            }
            emitidos << (e.Executar() ? int(e.IdsContas.size()) : -1);
            QFile f(e.DirArqRemessa + e.ArqRemessa);
            if (e.ArqRemessa.isEmpty() || !f.open(QIODevice::ReadOnly)) {
                continue;
            }
            ++remessas;
            for (const QByteArray &l : f.readAll().split('\n')) {
                if (!l.startsWith('1') || l.size() < 400) {
                    continue;
                }
                for (DiaLoja_Titulo &t : titulos) {
                    if (l.mid(70, 11).toLongLong() == t.idConta) {
                        t.nossoNumero = QString::fromLatin1(l.mid(70, 11));
                        t.digito = QString::fromLatin1(l.mid(81, 1));
                        t.vencimento = QDate::fromString(QString::fromLatin1(l.mid(120, 6)), QStringLiteral("ddMMyy"))
                                           .addYears(100);
                        t.jurosDia = Currency::fromRaw(l.mid(160, 13).toLongLong() * 100);
                    }
                }
            }
        }
    }

    // The bank's return of the day: each title with its occurrence, paid ones with their
    // interest, charge and today's credit; the refused entry with its reason (CEP).
    QString Retorno()
    {
        const QDate hoje = QDate::currentDate();
        QList<QByteArray> linhas;
        DiaLoja_Cnab h;
        h.A(1, 9, QStringLiteral("02RETORNO")).A(10, 26, QStringLiteral("01COBRANCA")).N(27, 46, 4567890);
        h.A(47, 76, QStringLiteral("PET SHOP DO DIA LTDA")).A(77, 94, QStringLiteral("237BRADESCO")).D(95, 100, hoje);
        h.A(101, 108, QStringLiteral("01600000")).N(109, 113, 1).D(380, 385, hoje).N(395, 400, 1);
        linhas << h.linha;
        for (const DiaLoja_Titulo &t : std::as_const(titulos)) {
            DiaLoja_Cnab d;
            d.A(1, 3, QStringLiteral("102")).A(4, 17, DiaLoja_CnpjLoja).N(18, 21, 0).N(22, 24, 9).N(25, 29, 1234);
            d.N(30, 36, 12345).A(37, 37, QStringLiteral("6")).A(38, 62, QString::number(t.idConta)).N(63, 70, 0);
            d.A(71, 81, t.nossoNumero).A(82, 82, t.digito).N(83, 107, 0).N(108, 108, 9);
            d.N(109, 110, t.paga ? 6 : 3).D(111, 116, hoje).A(117, 126, QString::number(t.idConta)).N(127, 146, 0);
            d.D(147, 152, t.vencimento).V(153, 165, t.valor).N(166, 173, 23701234).A(174, 175, QStringLiteral("01"));
            d.V(176, 188, t.paga ? DiaLoja_Tarifa : Currency()).N(189, 253, 0);
            d.V(254, 266, t.paga ? t.valor + t.juros : Currency()).V(267, 279, t.juros).N(280, 292, 0);
            d.D(296, 301, t.paga ? hoje : QDate())
                .A(319, 328, t.paga ? QStringLiteral("0000000000") : QStringLiteral("4800000000"));
            d.N(395, 400, linhas.size() + 1);
            linhas << d.linha;
        }
        DiaLoja_Cnab tr;
        tr.A(1, 7, QStringLiteral("9201237")).N(395, 400, linhas.size() + 1);
        linhas << tr.linha;
        const QString arquivo = DiaLoja_ArquivoRetorno(pasta);
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(linhas.join("\r\n") + "\r\n");
        }
        return arquivo;
    }

    // "Baixar" of the return screen on the back office.
    int Baixar(TBaixaRetorno &r)
    {
        QString erro;
        const int n = DiaLoja_BaixarRetorno(C(), r, operador, erro);
        if (!erro.isEmpty()) {
            ShownMessage m;
            m.text = erro;
            tela->shown << m;
        }
        return n;
    }

    // The cash book's balances of the day for the registers of `chave`, as its screen shows them.
    RegrasLivroCaixa::TSaldos Saldos(const QString &chave)
    {
        RegrasLivroCaixa::TFiltro f;
        f.Chave = chave;
        f.Inicio = QDateTime(QDate::currentDate(), QTime(0, 0));
        f.Fim = QDateTime(QDate::currentDate(), QTime(23, 59, 59));
        return RegrasLivroCaixa::Saldos(f);
    }

    const QString pasta;
    ScriptedPresenter *tela = nullptr;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TUserControl> usuario;
    int operador = 0;
    QList<DiaLoja_Titulo> titulos; // the on-account sale's first, then DiaLoja_Abertas
    QList<int> emitidos;           // titles of each issue (booklet, single); -1: refused
    int remessas = 0;
};

// The bank's stage and the cash book of the day, adding the reconciliation rows to `r`.
void DiaLoja_Retorno(QList<QStringList> &r, const QString &pasta, Currency cofre,
                     const std::function<QList<ProcessosTeste::Filho>()> &estacoes)
{
    const auto conferir = [&r](const QString &oQue, const QString &esperado, const QString &encontrado) {
        r << QStringList{oQue, esperado, encontrado};
    };
    DiaLoja_Retaguarda b(pasta);
    const qint64 prazo = b.Valor(QStringLiteral("SELECT MIN(idConta) FROM contas WHERE tpOrigem = 'MOV' AND "
                                                "codTipoPg = '05' AND status = 'A' AND idPessoa = ?"),
                                 {DiaLoja_Cliente})
                             .toLongLong();
    const qint64 venda =
        b.Valor(QStringLiteral("SELECT m.idVenda FROM contas c JOIN movimentacao m ON m.idMovimentacao = c.idOrigem "
                               "WHERE c.idConta = ?"),
                {prazo})
            .toLongLong();
    b.Cadastrar(prazo);
    // The bank account is a register of its own: its session opened before its first write-off.
    TControleCaixa::GetInstance(b.dm->ZConnection)->AbrirCaixa(DiaLoja_Banco, b.operador, false);
    b.Emitir(venda);
    qint64 comNumero = 0;
    Currency pago, juros, emAberto, tarifas;
    for (const DiaLoja_Titulo &t : std::as_const(b.titulos)) {
        comNumero += t.nossoNumero.toLongLong() == t.idConta && t.vencimento.isValid();
        emAberto += t.valor;
        pago += t.paga ? t.valor + t.juros : Currency();
        juros += t.juros;
        tarifas += t.paga ? DiaLoja_Tarifa : Currency();
    }
    conferir(
        QStringLiteral("boletos: issued (booklet|single)|remittances|numbered"), QStringLiteral("1|2|2|3"),
        QStringLiteral("%1|%2|%3|%4").arg(b.emitidos.value(0)).arg(b.emitidos.value(1)).arg(b.remessas).arg(comNumero));
    // The bank charges the remittance's interest a day for each day late.
    const DiaLoja_Titulo &atrasada = b.titulos[1];
    conferir(QStringLiteral("boletos: late one's interest a day (remittance)|in all"),
             DiaLoja_Texto(atrasada.valor * DiaLoja_JurosDia / Currency(100)) + QLatin1Char('|') +
                 DiaLoja_Texto(atrasada.juros),
             DiaLoja_Texto(atrasada.jurosDia) + QLatin1Char('|') +
                 DiaLoja_Texto(atrasada.jurosDia * -DiaLoja_Abertas[0].vencimento));
    conferir(QStringLiteral("boletos: receivables marked with the bank (count|amount)"),
             QStringLiteral("3|") + DiaLoja_Texto(emAberto),
             b.Valor(QStringLiteral(
                         "SELECT CONCAT(COUNT(*), '|', ROUND(SUM(valor), 2)) FROM contas WHERE idBancoBoleto = ?"),
                     {DiaLoja_Banco})
                 .toString());

    // The return screen: the file loaded, written off, "Baixar" pressed again, the file loaded again.
    const QString arquivo = b.Retorno();
    TBaixaRetorno retorno(b.dm.get());
    const bool lido = retorno.CarregarArquivo(arquivo, DiaLoja_CnpjLoja);
    QStringList estados;
    for (const TLinhaRetorno &l : std::as_const(retorno.Linhas)) {
        estados << l.Status;
    }
    conferir(QStringLiteral("bank return: read|rows' states|charges"),
             QStringLiteral("1|ABERTO,ABERTO,DIFERENÇA NOS VALORES|") + DiaLoja_Texto(tarifas),
             QStringLiteral("%1|%2|").arg(int(lido)).arg(estados.join(QLatin1Char(','))) +
                 DiaLoja_Texto(retorno.Totais.Taxa) + (lido ? QString() : QStringLiteral("|") + retorno.Mensage));
    // Meanwhile two more back-office workstations write the same file off at the same moment: the
    // first title's row is held here until both wait, then let go. The screen here, listed
    // before, then finds them settled; pressed again and reloaded, it settles nothing either.
    QStringList mensagens;
    QString aoMesmoTempo = QStringLiteral("not run");
    if (estacoes) {
        QSqlDatabase bloqueio = TestDb::SchemaConnection(QStringLiteral("dialoja_banco"), DiaLoja_Schema());
        QSqlQuery trava(bloqueio);
        const bool travada =
            bloqueio.transaction() &&
            trava.exec(
                QStringLiteral("SELECT idConta FROM contas WHERE idConta = %1 FOR UPDATE").arg(b.titulos[0].idConta));
        QList<ProcessosTeste::Filho> filhos;
        QThread *t = QThread::create([&filhos, &estacoes] { filhos = estacoes(); });
        t->start();
        QDeadlineTimer prazo(120000);
        int esperando = 0;
        while (travada && (esperando = DiaLoja_Esperando(bloqueio)) < 2 && !prazo.hasExpired()) {
            QThread::msleep(20);
        }
        bloqueio.rollback();
        t->wait();
        delete t;
        QStringList cada;
        for (const ProcessosTeste::Filho &f : std::as_const(filhos)) {
            for (const QString &l : f.linhas) {
                if (l.startsWith(QLatin1String("baixadas="))) {
                    cada << l.section(QLatin1Char('='), 1);
                } else if (l.startsWith(QLatin1String("mensagem="))) {
                    mensagens << l.section(QLatin1Char('='), 1);
                }
            }
            if (f.codigo != 0) {
                mensagens << f.saida;
            }
        }
        cada.sort();
        aoMesmoTempo = QStringLiteral("%1|%2").arg(esperando).arg(cada.join(QLatin1Char(',')));
    }
    conferir(QStringLiteral("bank return on two workstations at once: waited|settled"), QStringLiteral("2|0,2"),
             aoMesmoTempo);
    const int baixadas = b.Baixar(retorno);
    const int outraVez = b.Baixar(retorno);
    TBaixaRetorno deNovo(b.dm.get());
    deNovo.CarregarArquivo(arquivo, DiaLoja_CnpjLoja);
    const int recarregado = b.Baixar(deNovo);
    conferir(QStringLiteral("bank return here: settled (run|pressed again|reloaded)"),
             estacoes ? QStringLiteral("0|0|0") : QStringLiteral("2|0|0"),
             QStringLiteral("%1|%2|%3").arg(baixadas).arg(outraVez).arg(recarregado));
    for (const ShownMessage &m : std::as_const(b.tela->shown)) {
        mensagens << m.text;
    }
    conferir(QStringLiteral("bank return: messages to the back office"), QString(), mensagens.join(QLatin1Char('|')));

    // What the database holds: the paid ones settled once on the bank's date, the refused one open.
    const auto conta = [&b](const DiaLoja_Titulo &t) {
        return b
            .Valor(
                QStringLiteral(
                    "SELECT CONCAT_WS('|', status, ROUND(COALESCE(valBaixa, 0), 2), ROUND(COALESCE(valJuros, 0), 2), "
                    "COALESCE(DATE(dtBaixa) = CURDATE(), 0)) FROM contas WHERE idConta = ?"),
                {t.idConta})
            .toString();
    };
    const auto esperada = [](const DiaLoja_Titulo &t) {
        return t.paga ? QStringLiteral("P|%1|%2|1").arg(DiaLoja_Texto(t.valor + t.juros), DiaLoja_Texto(t.juros))
                      : QStringLiteral("A|0.00|0.00|0");
    };
    const auto texto = [&b](const QString &sql) { return b.Valor(sql, {DiaLoja_Banco}).toString(); };
    conferir(
        QStringLiteral("boleto receivables: settled|paid|interest|left open"),
        QStringLiteral("2|%1|%2|1").arg(DiaLoja_Texto(pago), DiaLoja_Texto(juros)),
        texto(QStringLiteral("SELECT CONCAT(SUM(status = 'P'), '|', ROUND(SUM(IF(status = 'P', valBaixa, 0)), 2), '|', "
                             "ROUND(SUM(IF(status = 'P', valJuros, 0)), 2), '|', SUM(status = 'A')) FROM contas WHERE "
                             "idBancoBoleto = ?")));
    for (int i = 0; i < 3; ++i) {
        conferir(QStringLiteral("boleto %1: status|paid|interest|today")
                     .arg(i == 0   ? QStringLiteral("of the on-account sale")
                          : i == 1 ? QStringLiteral("paid late")
                                   : QStringLiteral("refused")),
                 esperada(b.titulos[i]), conta(b.titulos[i]));
    }
    conferir(QStringLiteral("bank's cash book: credits (count|sum)|charges (count|sum)"),
             QStringLiteral("2|%1|1|%2").arg(DiaLoja_Texto(pago), DiaLoja_Texto(tarifas)),
             texto(QStringLiteral(
                 "SELECT CONCAT(SUM(tipo = 'C'), '|', ROUND(SUM(IF(tipo = 'C', valor, 0)), 2), '|', SUM(tipo = "
                 "'D' AND codContasCaixa = 'TXB'), '|', ROUND(SUM(IF(tipo = 'D', valor, 0)), 2)) FROM "
                 "livro_caixa WHERE idCaixa = ?")));

    // The cash book of the day through its engine: each register's, the safe's and the bank's
    // balance, and all of them together.
    QStringList saldos;
    for (const int caixa : {1, 2, DiaLoja_Cofre, DiaLoja_Banco}) {
        saldos << DiaLoja_Texto(b.Saldos(QString::number(caixa)).Geral);
    }
    const RegrasLivroCaixa::TSaldos todos =
        b.Saldos(QStringLiteral("1, 2, %1, %2").arg(DiaLoja_Cofre).arg(DiaLoja_Banco));
    conferir(QStringLiteral("cash book of the day: register 1|register 2|safe|bank"),
             QStringLiteral("0.00|0.00|%1|%2").arg(DiaLoja_Texto(cofre), DiaLoja_Texto(pago - tarifas)),
             saldos.join(QLatin1Char('|')));
    conferir(QStringLiteral("cash book of the day, all: before|balance"),
             QStringLiteral("0.00|") + DiaLoja_Texto(cofre + pago - tarifas),
             DiaLoja_Texto(todos.Anterior) + QLatin1Char('|') + DiaLoja_Texto(todos.Geral));
    // The cash accounts' position of the day: the earlier receivables settled, the bank's charges.
    TFiltroPosicaoContas filtro;
    filtro.Inicio = QDateTime(QDate::currentDate(), QTime(0, 0));
    filtro.Fim = QDateTime(QDate::currentDate(), QTime(23, 59, 59));
    QStringList posicao;
    for (const char *codigo : {"REC", "TXB"}) {
        filtro.Conta = QLatin1String(codigo);
        const QList<TLinhaPosicaoContas> linhas = PosicaoContasCaixa(b.C(), filtro);
        posicao << (linhas.size() == 1 ? DiaLoja_Texto(linhas[0].Total) : QStringLiteral("%1 rows").arg(linhas.size()));
    }
    conferir(QStringLiteral("cash accounts of the day: receivables|bank charges"),
             DiaLoja_Texto(b.titulos[1].valor + b.titulos[1].juros) + QLatin1Char('|') + DiaLoja_Texto(tarifas),
             posicao.join(QLatin1Char('|')));
    // The values by payment type of the day: the boletos received today, none due today left open.
    QString porTipo = QStringLiteral("none");
    for (const TLinhaValorTipoPg &l : ValoresPorTipoPg(b.C(), filtro.Inicio, filtro.Fim)) {
        if (l.CodTipoPg == QLatin1String("15")) {
            porTipo = DiaLoja_Texto(l.Recebido) + QLatin1Char('|') + DiaLoja_Texto(l.EmAberto);
        }
    }
    conferir(QStringLiteral("values by payment type, boleto: received|open"),
             DiaLoja_Texto(pago) + QStringLiteral("|0.00"), porTipo);
}

// The reconciliation rows (what, expected, found) of the bank's stage and the cash book of the
// day; a failure on the way is a row of its own. `cofre`: what the safe should hold at the end;
// `estacoes`: runs DISABLED_Retorno on two workstations at once.
QList<QStringList> DiaLoja_BancoECaixa(const QString &pasta, Currency cofre,
                                       const std::function<QList<ProcessosTeste::Filho>()> &estacoes)
{
    QList<QStringList> r;
    try {
        DiaLoja_Retorno(r, pasta, cofre, estacoes);
    } catch (const Exception &e) {
        r << QStringList{QStringLiteral("bank stage: failure"), QString(), e.message()};
    }
    return r;
}

// A back-office workstation's part: the day's return loaded and written off as the return
// screen does, by the operator of its number.
TEST(DiaLojaEstacao, DISABLED_Retorno)
{
    REQUIRE_TEST_DB();
    try {
        DiaLoja_Estacao e(DiaLoja_Numero());
        const DiaLoja_Operador &o = DiaLoja_Operadores[e.numero];
        e.usuario = std::make_unique<TUserControl>(*e.dm->ZConnection);
        ASSERT_TRUE(e.usuario->Login(QString::fromUtf8(o.login), QString::fromUtf8(o.senha)) == TResultadoLogin::Ok);
        e.operador = e.usuario->IdOperador();
        IdOperadorLogado = QString::number(e.operador);
        TBaixaRetorno r(e.dm.get());
        ASSERT_TRUE(r.CarregarArquivo(ProcessosTeste::Variavel("KELMORA_DIA_RETORNO"), DiaLoja_CnpjLoja))
            << r.Mensage.toStdString();
        QString erro;
        e.Dizer(QStringLiteral("baixadas=%1").arg(DiaLoja_BaixarRetorno(*e.dm->ZConnection, r, e.operador, erro)));
        if (!erro.isEmpty()) {
            e.Dizer(QStringLiteral("mensagem=") + erro);
        }
        e.Mensagens();
    } catch (const Exception &ex) {
        FAIL() << ex.message().toStdString();
    }
}
